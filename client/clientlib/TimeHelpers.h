#pragma once

// The client's clock and time zone in the Win32 shapes the allocation service
// expects. Stateless apart from the TimeZoneCache a holder owns (one thread at
// a time per cache).

#include <cstdint>
#include <ctime>
#include <string>

struct SYSTEMTIME
{
    uint16_t wYear;
    uint16_t wMonth;     // 1-12
    uint16_t wDayOfWeek; // 0 = Sunday
    uint16_t wDay;       // 1-31; in a change date: week of the month 1-4, 5 = last
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

// 100-ns units since 1601-01-01 00:00 UTC, low half first.
struct FILETIME
{
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
};

struct TIME_ZONE_INFORMATION
{
    int32_t Bias; // minutes; UTC = local standard time + Bias
    wchar_t StandardName[32];
    SYSTEMTIME StandardDate;
    int32_t StandardBias; // always 0
    wchar_t DaylightName[32];
    SYSTEMTIME DaylightDate;
    int32_t DaylightBias; // always -60
};

// The two local times found by the last daylight-saving search: [0] the last
// second before daylight time, [1] the last second before standard time.
// Valid while [0] lies in the current year. Owned by its holder.
struct TimeZoneCache
{
    struct tm* transitions;
};

void InitTimeZoneCache(TimeZoneCache* cache);
void FreeTimeZoneCache(TimeZoneCache* cache);

void GetSystemTime(TimeZoneCache* cache, SYSTEMTIME* out);
// -1 failure, 0 unknown, 1 standard time now, 2 daylight time now.
int GetTimeZoneInformation(TimeZoneCache* cache, TIME_ZONE_INFORMATION* out);
uint32_t GetTickCount();
bool QueryPerformanceCounter(TimeZoneCache* cache, int64_t* out);
bool QueryPerformanceFrequency(TimeZoneCache* cache, int64_t* out);

void SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* out);
void TimeToFileTime(int32_t seconds, FILETIME* out, int extra100ns);
time_t SystemTimeToTime(const SYSTEMTIME& time);
void TimeToSystemTime(time_t seconds, SYSTEMTIME* out);

// Whole seconds from from to to (truncated toward zero); 0 for a null pointer.
int32_t ElapsedSeconds(const SYSTEMTIME* from, const SYSTEMTIME* to);
// "%3.ldd.%2.2ld:%2.2ld:%2.2ld" of days, hours, minutes and seconds ("   d.00:00:59"),
// or "N/A" for a null pointer.
std::string FormatElapsedTime(const SYSTEMTIME* from, const SYSTEMTIME* to);
