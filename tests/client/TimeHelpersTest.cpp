/*
 * Pins down the time helpers' results: zone changes and bias, elapsed-time text, FILETIME
 * conversion and the clocks. The zone tests set TZ through a scoped object, then initialise a
 * cache and query it; that object has to outlive the queries, because the zone is process-wide
 * state. The remaining tests build fixed inputs with one shared helper and compare exact values,
 * while clock readings are only checked against bounds.
 */
#include "TimeHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

SYSTEMTIME at(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    SYSTEMTIME t = {};
    t.wYear = static_cast<uint16_t>(year);
    t.wMonth = static_cast<uint16_t>(month);
    t.wDay = static_cast<uint16_t>(day);
    t.wHour = static_cast<uint16_t>(hour);
    t.wMinute = static_cast<uint16_t>(minute);
    t.wSecond = static_cast<uint16_t>(second);
    t.wMilliseconds = static_cast<uint16_t>(ms);
    return t;
}

// Runs with the given TZ and restores the previous one.
class TimeZone
{
public:
    explicit TimeZone(const char* zone)
    {
        const char* old = getenv("TZ");
        m_had = old != nullptr;
        // The value is copied because setenv may invalidate the pointer that getenv returned.
        if (old)
            m_old = old;
        setenv("TZ", zone, 1);
        // localtime_r need not reread TZ by itself, so tzset has to follow each change of the
        // variable.
        tzset();
    }
    ~TimeZone()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells an unset TZ from an empty one: the first must be unset again, not set to "".
    bool m_had;
    std::string m_old;
};

bool daylightNow()
{
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    return local.tm_isdst > 0;
}

struct ZoneCase
{
    const char* zone;
    int bias;
    // With wYear 0 the date is a yearly rule: {0, 3, 0, 2, 2, ...} is the second Sunday (day 0,
    // week 2) of March at 02:00.
    SYSTEMTIME daylight; // Month, DayOfWeek, Day (week), Hour
    SYSTEMTIME standard;
};

TEST(TimeHelpers, time_zone_change_dates_and_bias)
{
    const ZoneCase cases[] = {
        {"America/New_York", 300, {0, 3, 0, 2, 2, 0, 0, 0}, {0, 11, 0, 1, 2, 0, 0, 0}},
        {"Australia/Sydney", -600, {0, 10, 0, 1, 2, 0, 0, 0}, {0, 4, 0, 1, 3, 0, 0, 0}},
    };
    for (const ZoneCase& c : cases) {
        TimeZone zone(c.zone);
        TimeZoneCache cache;
        InitTimeZoneCache(&cache);
        TIME_ZONE_INFORMATION info;
        const int result = GetTimeZoneInformation(&cache, &info);
        // The result depends on the day the test runs: 2 while daylight time is in force, 1
        // otherwise.
        EXPECT_EQ(result, daylightNow() ? 2 : 1) << c.zone;
        EXPECT_EQ(info.Bias, c.bias) << c.zone;
        EXPECT_EQ(info.DaylightBias, -60);
        for (const auto& [got, want] : {std::make_pair(info.DaylightDate, c.daylight),
                                        std::make_pair(info.StandardDate, c.standard)}) {
            EXPECT_EQ(got.wMonth, want.wMonth) << c.zone;
            EXPECT_EQ(got.wDayOfWeek, want.wDayOfWeek) << c.zone;
            EXPECT_EQ(got.wDay, want.wDay) << c.zone;
            EXPECT_EQ(got.wHour, want.wHour) << c.zone;
            EXPECT_EQ(got.wYear, 0);
        }
        ASSERT_NE(cache.transitions, nullptr);
        TIME_ZONE_INFORMATION again;
        EXPECT_EQ(GetTimeZoneInformation(&cache, &again), result); // from the cache
        EXPECT_EQ(again.StandardDate.wMonth, info.StandardDate.wMonth);
        FreeTimeZoneCache(&cache);
        EXPECT_EQ(cache.transitions, nullptr);
    }
}

TEST(TimeHelpers, zone_without_daylight_saving)
{
    TimeZone zone("UTC");
    TimeZoneCache cache;
    InitTimeZoneCache(&cache);
    TIME_ZONE_INFORMATION info;
    // A zone without changes also answers 1, as in standard time; both months stay 0 and
    // transitions stays null.
    EXPECT_EQ(GetTimeZoneInformation(&cache, &info), 1);
    EXPECT_EQ(info.Bias, 0);
    EXPECT_EQ(info.DaylightDate.wMonth, 0);
    EXPECT_EQ(info.StandardDate.wMonth, 0);
    EXPECT_EQ(cache.transitions, nullptr);
}

TEST(TimeHelpers, elapsed_time_text)
{
    const SYSTEMTIME from = at(2010, 8, 30, 12, 0, 0);
    // Zero days leave the day column blank, and a negative span keeps its sign in the field: five
    // seconds back ends in "-05".
    struct Case
    {
        SYSTEMTIME to;
        const char* text;
    } cases[] = {
        {at(2010, 8, 30, 12, 0, 59), "   d.00:00:59"},  {at(2010, 8, 30, 12, 1, 0), "   d.00:01:00"},
        {at(2010, 8, 30, 13, 0, 0), "   d.01:00:00"},   {at(2010, 8, 31, 12, 0, 0), "  1d.00:00:00"},
        {at(2010, 8, 31, 13, 1, 1), "  1d.01:01:01"},   {at(2010, 8, 30, 11, 59, 55), "   d.00:00:-05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatElapsedTime(&from, &c.to), c.text);
    EXPECT_EQ(FormatElapsedTime(nullptr, &from), "N/A");
    EXPECT_EQ(ElapsedSeconds(&from, nullptr), 0);
    // The span is 1.9 seconds; the fraction is dropped in both directions, giving 1 and -1, not
    // -2.
    const SYSTEMTIME later = at(2010, 8, 30, 12, 0, 1, 900);
    EXPECT_EQ(ElapsedSeconds(&from, &later), 1);
    EXPECT_EQ(ElapsedSeconds(&later, &from), -1);
}

TEST(TimeHelpers, file_time_and_clock)
{
    FILETIME ft;
    const SYSTEMTIME epoch = at(1970, 1, 1, 0, 0, 0);
    SystemTimeToFileTime(&epoch, &ft);
    EXPECT_EQ((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, 116444736000000000ULL);
    // FILETIME counts 100 ns units from 1601, so one millisecond adds 10000.
    const SYSTEMTIME oneMs = at(1970, 1, 1, 0, 0, 0, 1);
    SystemTimeToFileTime(&oneMs, &ft);
    EXPECT_EQ((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, 116444736000010000ULL);

    SYSTEMTIME back;
    // at() leaves wDayOfWeek 0, so the Monday must come from the conversion.
    TimeToSystemTime(SystemTimeToTime(at(2010, 8, 30, 1, 2, 3)), &back);
    EXPECT_EQ(back.wDayOfWeek, 1); // a Monday
    EXPECT_EQ(back.wHour, 1);
    SYSTEMTIME now;
    GetSystemTime(nullptr, &now);
    EXPECT_LT(now.wMilliseconds, 1000);
    EXPECT_GE(now.wYear, 2024);
    int64_t frequency = 0, counter = 0;
    EXPECT_TRUE(QueryPerformanceFrequency(nullptr, &frequency));
    EXPECT_EQ(frequency, 1000000);
    EXPECT_TRUE(QueryPerformanceCounter(nullptr, &counter));
    EXPECT_GT(counter, 0);
}

} // namespace
