/*
 * Gives the system clock and the local zone's daylight rules in Win32 shapes, and converts between
 * Unix seconds, calendar fields and 100-ns file times. A binary search over the current year finds
 * the two daylight changes, which are kept in the caller's cache and turned into month, weekday
 * and week-of-month rules. Time spans are differences of two file times. A cache must be
 * initialised before its first use and freed by its holder.
 */
#include "TimeHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/time.h>

namespace {

constexpr int64_t EpochDifference = 116444736000000000LL; // 1601 to 1970 in 100 ns

int64_t fileTimeValue(const FILETIME& ft)
{
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

// Binary search in [low, high] for the first second whose daylight flag is (or,
// with wantStart false, is not) the start state; the record is the last second
// before it. changed tells whether any probe matched.
bool searchChange(time_t low, time_t high, int startState, bool wantStart, struct tm* found, bool& changed)
{
    // Needs low below high, since found comes from the last probe. Over a whole year the first
    // probe falls near 2 July, when a zone with daylight time normally shows the other flag, so
    // the range closes in on the first change.
    changed = false;
    struct tm probe;
    bool lastDiffered = false;
    time_t seconds = low;
    while (low < high) {
        // Halving each bound first keeps the sum from overflowing.
        seconds = high / 2 + low / 2;
        if (!localtime_r(&seconds, &probe))
            return false;
        lastDiffered = ((probe.tm_isdst > 0) == (startState > 0)) == wantStart;
        if (lastDiffered) {
            changed = true;
            high = seconds - 1;
        } else {
            low = seconds + 1;
        }
    }
    if (lastDiffered) {
        // The last probe already lies past the change, so step back. mktime reads the fields with
        // the probe's own daylight flag: 03:00:00 daylight less a second comes back as 01:59:59
        // standard.
        struct tm back = probe;
        back.tm_sec -= 1;
        const time_t earlier = mktime(&back);
        if (!localtime_r(&earlier, &probe))
            return false;
    }
    *found = probe;
    return true;
}

bool FindDstTransitions(TimeZoneCache* cache, struct tm pair[2])
{
    const time_t now = time(nullptr);
    struct tm local;
    if (!localtime_r(&now, &local))
        return false;
    if (cache && cache->transitions && cache->transitions[0].tm_year == local.tm_year) {
        pair[0] = cache->transitions[0];
        pair[1] = cache->transitions[1];
        return true;
    }
    struct tm january = {};
    january.tm_year = local.tm_year;
    january.tm_mday = 1;
    january.tm_isdst = 0;
    const time_t start = mktime(&january);
    if (start == static_cast<time_t>(-1))
        return false;
    // 365 days, so in a leap year the range ends a day before the year does.
    const time_t end = start + 31536000;
    struct tm atStart;
    if (!localtime_r(&start, &atStart))
        return false;
    // mktime was given flag 0, but January may be daylight time in the southern hemisphere, so the
    // real flag is read back.
    const int startState = atStart.tm_isdst;

    struct tm first, second;
    bool changed = false;
    if (!searchChange(start, end, startState, false, &first, changed))
        return false;
    if (!changed) {
        // Month 0 in both records is how GetTimeZoneInformation knows that there are no change
        // dates.
        memset(pair, 0, 2 * sizeof(struct tm));
        return true; // no change this year; nothing cached
    }
    const time_t afterFirst = mktime(&first) + 1;
    bool changedBack = false;
    if (!searchChange(afterFirst, end, startState, true, &second, changedBack))
        return false;
    // A year that starts in daylight time leaves it first, so the first change found is the one to
    // standard time.
    if (startState > 0) {
        pair[0] = second; // before daylight time
        pair[1] = first;  // before standard time
    } else {
        pair[0] = first;
        pair[1] = second;
    }
    if (cache) {
        if (!cache->transitions) {
            // Allocated once and overwritten in later years; FreeTimeZoneCache releases it with
            // free, so it must come from malloc.
            cache->transitions = static_cast<struct tm*>(malloc(2 * sizeof(struct tm)));
            if (!cache->transitions)
                return false;
        }
        cache->transitions[0] = pair[0];
        cache->transitions[1] = pair[1];
    }
    return true;
}

int WeekOfMonth(const struct tm& record)
{
    // If seven days later is another month, this is the weekday's last occurrence, week 5. 8 March
    // gives (8 + 6) / 7 = 2, while 25 March reaches 1 April and gives 5. 0 means the date could
    // not be converted.
    struct tm later = record;
    later.tm_mday += 7;
    const time_t t = mktime(&later);
    struct tm normal;
    if (t == static_cast<time_t>(-1) || !localtime_r(&t, &normal))
        return 0;
    return normal.tm_mon == record.tm_mon ? (record.tm_mday + 6) / 7 : 5;
}

void fillChangeDate(SYSTEMTIME& date, const struct tm& record, int week)
{
    // A wYear of 0 marks a Win32 rule that recurs yearly. The record is the last second before the
    // change, so 01:59:59 gives hour 2.
    memset(&date, 0, sizeof date);
    date.wMonth = static_cast<uint16_t>(record.tm_mon + 1);
    date.wDayOfWeek = static_cast<uint16_t>(record.tm_wday);
    date.wDay = static_cast<uint16_t>(week);
    date.wHour = static_cast<uint16_t>((record.tm_hour + 1) % 24);
}

// The calendar fields of a UTC breakdown (Milliseconds untouched).
void fromBrokenDown(const struct tm& utc, SYSTEMTIME* out)
{
    out->wYear = static_cast<uint16_t>(utc.tm_year + 1900);
    out->wMonth = static_cast<uint16_t>(utc.tm_mon + 1);
    out->wDayOfWeek = static_cast<uint16_t>(utc.tm_wday);
    out->wDay = static_cast<uint16_t>(utc.tm_mday);
    out->wHour = static_cast<uint16_t>(utc.tm_hour);
    out->wMinute = static_cast<uint16_t>(utc.tm_min);
    out->wSecond = static_cast<uint16_t>(utc.tm_sec);
}

bool copyZoneName(wchar_t target[32], const char* name)
{
    // Zero filling plus a limit of 31 characters keeps the name terminated; a null name or one
    // that does not convert in the current locale gives false.
    wmemset(target, 0, 32);
    if (!name)
        return false;
    return mbstowcs(target, name, 31) != static_cast<size_t>(-1);
}

} // namespace

void InitTimeZoneCache(TimeZoneCache* cache)
{
    cache->transitions = nullptr;
}

void FreeTimeZoneCache(TimeZoneCache* cache)
{
    free(cache->transitions);
    cache->transitions = nullptr;
}

void GetSystemTime(TimeZoneCache* /*cache*/, SYSTEMTIME* out)
{
    const time_t now = time(nullptr);
    struct timeval tv;
    const bool haveMicros = gettimeofday(&tv, nullptr) == 0;
    struct tm utc;
    if (!gmtime_r(&now, &utc))
        return;
    fromBrokenDown(utc, out);
    // The clock is read twice. If the second turned in between, 07 and then 08.002, the result is
    // 07.999 rather than second 07 with the later fraction.
    if (!haveMicros)
        out->wMilliseconds = 0;
    else if (tv.tv_sec % 60 != utc.tm_sec)
        out->wMilliseconds = 999;
    else
        out->wMilliseconds = static_cast<uint16_t>(tv.tv_usec / 1000);
}

int GetTimeZoneInformation(TimeZoneCache* cache, TIME_ZONE_INFORMATION* out)
{
    const time_t now = time(nullptr);
    struct tm local;
    if (!localtime_r(&now, &local))
        return -1;
    // tm_gmtoff counts seconds east and includes daylight time: New York in summer has -14400,
    // giving 240, and taking off DaylightBias below makes it the standard 300.
    out->Bias = static_cast<int32_t>(-local.tm_gmtoff / 60);
    out->StandardBias = 0;
    out->DaylightBias = -60;
    if (!copyZoneName(out->StandardName, tzname[0]) || !copyZoneName(out->DaylightName, tzname[1]))
        return -1;
    memset(&out->StandardDate, 0, sizeof out->StandardDate);
    memset(&out->DaylightDate, 0, sizeof out->DaylightDate);
    if (local.tm_isdst < 0)
        return 0;
    struct tm pair[2];
    if (!FindDstTransitions(cache, pair))
        return -1;
    if (pair[0].tm_mon == 0 || pair[1].tm_mon == 0)
        return 1;
    const int standardWeek = WeekOfMonth(pair[1]);
    const int daylightWeek = WeekOfMonth(pair[0]);
    if (standardWeek == 0 || daylightWeek == 0)
        return -1;
    fillChangeDate(out->StandardDate, pair[1], standardWeek);
    fillChangeDate(out->DaylightDate, pair[0], daylightWeek);
    if (local.tm_isdst > 0) {
        out->Bias -= out->DaylightBias;
        return 2;
    }
    out->Bias -= out->StandardBias;
    return 1;
}

uint32_t GetTickCount()
{
    // Milliseconds since 1970 cut to 32 bits, not time since boot; the value wraps about every
    // 49.7 days, so compare ticks by unsigned subtraction.
    struct timeval tv;
    if (gettimeofday(&tv, nullptr) != 0)
        return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(tv.tv_sec) * 1000u +
                                 static_cast<uint64_t>(tv.tv_usec) / 1000u);
}

bool QueryPerformanceCounter(TimeZoneCache* /*cache*/, int64_t* out)
{
    // Microseconds of the wall clock, matching the frequency of 1000000 below; setting the clock
    // moves the counter.
    struct timeval tv;
    if (gettimeofday(&tv, nullptr) != 0)
        return false;
    *out = static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
    return true;
}

bool QueryPerformanceFrequency(TimeZoneCache* /*cache*/, int64_t* out)
{
    *out = 1000000;
    return true;
}

void TimeToFileTime(int32_t seconds, FILETIME* out, int extra100ns)
{
    // Widened first because 215 seconds times 10000000 already exceeds 32 bits; second 0 gives
    // EpochDifference itself.
    const uint64_t value = static_cast<uint64_t>(static_cast<int64_t>(seconds) * 10000000LL + extra100ns +
                                                 EpochDifference);
    out->dwLowDateTime = static_cast<uint32_t>(value & 0xFFFFFFFFu);
    out->dwHighDateTime = static_cast<uint32_t>(value >> 32);
}

time_t SystemTimeToTime(const SYSTEMTIME& time)
{
    struct tm utc = {};
    utc.tm_year = time.wYear - 1900;
    utc.tm_mon = time.wMonth - 1;
    utc.tm_mday = time.wDay;
    utc.tm_hour = time.wHour;
    utc.tm_min = time.wMinute;
    utc.tm_sec = time.wSecond;
    return timegm(&utc);
}

void SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* out)
{
    TimeToFileTime(static_cast<int32_t>(SystemTimeToTime(*time)), out, time->wMilliseconds * 10000);
}

void TimeToSystemTime(time_t seconds, SYSTEMTIME* out)
{
    struct tm utc;
    if (!gmtime_r(&seconds, &utc))
        return;
    fromBrokenDown(utc, out);
    out->wMilliseconds = 0;
}

namespace {
int64_t elapsed100ns(const SYSTEMTIME* from, const SYSTEMTIME* to)
{
    FILETIME a, b;
    SystemTimeToFileTime(from, &a);
    SystemTimeToFileTime(to, &b);
    return fileTimeValue(b) - fileTimeValue(a);
}
} // namespace

int32_t ElapsedSeconds(const SYSTEMTIME* from, const SYSTEMTIME* to)
{
    if (!from || !to)
        return 0;
    return static_cast<int32_t>(elapsed100ns(from, to) / 10000000);
}

std::string FormatElapsedTime(const SYSTEMTIME* from, const SYSTEMTIME* to)
{
    if (!from || !to)
        return "N/A";
    const int64_t s = elapsed100ns(from, to) / 10000000;
    long days = 0, hours = 0, minutes = 0, seconds = static_cast<long>(s);
    // 93784 seconds splits into 1 day, 2 hours, 3 minutes and 4 seconds. A negative span is not
    // split: it stays whole in the seconds field.
    if (s >= 0) {
        days = static_cast<long>(s / 86400);
        hours = static_cast<long>((s % 86400) / 3600);
        minutes = static_cast<long>((s % 3600) / 60);
        seconds = static_cast<long>(s % 60);
    }
    char text[160];
    // The bare point means precision 0, so zero days print as blanks.
    snprintf(text, sizeof text, "%3.ldd.%2.2ld:%2.2ld:%2.2ld", days, hours, minutes, seconds);
    return text;
}
