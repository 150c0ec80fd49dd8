/*
 * Checks log lines as they end up in files: their date and layout, the filter by level, the cut of
 * long text, the roll-over to one backup, and Ice's messages passed on to the log. Tests of the
 * file handling build a LoggerBase on a path in the fixture's temporary folder and read the file
 * back; tests of the macros and of the Ice logger go through LogCapture. Since the date differs on
 * each run, a test notes the time before writing and lets a helper check the date and replace it
 * with a fixed word.
 */
#include "IceMessageLogger.h"
#include "Logger.h"
#include "LogCapture.h"
#include "QtString.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

using namespace ZyrUtilities;
using TestSupport::LogCapture;
using TestSupport::readFile;
using TestSupport::TempDir;

namespace {

// The date and time part of a line written at time: month, day and year, then
// hours, minutes and seconds, two digits each, in the local time zone.
std::string dateOf(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    // Gives 17 characters, as in 04-15-10 09:03:07; dated relies on that width.
    std::strftime(text, sizeof text, "%m-%d-%y %H:%M:%S", &local);
    return text;
}

// text with the date and time that start each line put as "DATE", once each is
// found to be the local time of a second from first to last (the writes took
// place between the two).
std::string dated(const std::string& text, std::time_t first, std::time_t last)
{
    std::string result;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        // A last line without an end of line runs to the end of the text; the others keep theirs,
        // so the result still shows where lines end.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        bool known = false;
        // Tries each second of the span, because the clock may tick between the writes.
        for (std::time_t second = first; second <= last; ++second)
            known = known || line.compare(0, 17, dateOf(second)) == 0;
        EXPECT_TRUE(known) << line;
        // substr throws when it starts past the end, so a line shorter than 17 bytes is reported
        // by the check above and does not break off the test.
        result += "DATE" + line.substr(std::min<std::size_t>(17, line.size()));
        at = end;
    }
    return result;
}

class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A zone without clock changes; tzset is needed because localtime_r need not look at TZ
        // again by itself.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    TempDir dir;
};

} // namespace

TEST_F(LoggerTest, line_is_date_time_blank_and_text)
{
    const std::string path = dir.file("a.log");
    LoggerBase log(path.c_str(), Log::APPEND, 1024);
    const std::time_t first = std::time(nullptr);
    log.printf("%s", "INFO  - Foo::bar() hello\n");
    EXPECT_EQ(dated(readFile(path), first, std::time(nullptr)), "DATE INFO  - Foo::bar() hello\n");
}

TEST_F(LoggerTest, macro_writes_prefix_text_and_end_of_line_at_each_level)
{
    LogCapture capture(Log::DEBUG);
    const std::time_t first = std::time(nullptr);
    ZLOG_FATAL("A::f() " << 1);
    ZLOG_ERROR("A::f() " << 2);
    ZLOG_WARN("A::f() " << 3);
    ZLOG_INFO("A::f() " << QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
    // The narrow string and the wide character are the same sign, and both must come out as the
    // same three UTF-8 bytes.
    ZLOG_DEBUG("A::f() " << utf8(std::string("\xe2\x82\xac")) << L'\x20ac');
    EXPECT_EQ(dated(capture.text(), first, std::time(nullptr)),
              "DATE FATAL - A::f() 1\n"
              "DATE ERROR - A::f() 2\n"
              "DATE WARN  - A::f() 3\n"
              "DATE INFO  - A::f() \xc3\xa9t\xc3\xa9\n"
              "DATE DEBUG - A::f() \xe2\x82\xac\xe2\x82\xac\n");
}

TEST_F(LoggerTest, level_filters_and_suppressed_lines_are_not_formatted)
{
    LogCapture capture(Log::WARN);
    int formatted = 0;
    // Counts how often a macro evaluates its text: a suppressed line must not even call it, so
    // costly arguments cost nothing at a level that is off.
    auto count = [&] { return ++formatted; };
    ZLOG_ERROR("E " << count());
    ZLOG_WARN("W " << count());
    ZLOG_INFO("I " << count());
    ZLOG_DEBUG("D " << count());
    EXPECT_EQ(formatted, 2);
    EXPECT_EQ(capture.lines().size(), 2u);

    g_logger.setLevel(Log::NONE);
    ZLOG_FATAL("F");
    EXPECT_EQ(capture.lines().size(), 2u);
}

TEST_F(LoggerTest, long_text_is_cut_at_1023_bytes_without_end_of_line)
{
    const std::string path = dir.file("cut.log");
    LoggerBase log(path.c_str(), Log::APPEND, 1024);
    // The 1023 bytes include the 18 of date, time and blank, so 1005 of the 1100 letters remain.
    log.printf("%s\n", std::string(1100, 'x').c_str());
    log.printf("next\n");
    const std::string text = readFile(path);
    // 1023 bytes with no end of line, then the next line continues it.
    EXPECT_EQ(text.size(), 1023u + std::string("04-15-10 09:03:07 next\n").size());
    EXPECT_EQ(text.find('\n'), text.size() - 1);
}

TEST_F(LoggerTest, rolls_over_when_size_reaches_limit_keeping_one_backup)
{
    const std::string path = dir.file("roll.log");
    LoggerBase log(path.c_str(), Log::ROLLING, 1); // 1024 bytes
    // 81 letters, with the date, time, blank and end of line, make a line of exactly 100 bytes.
    const std::string chunk(100 - 19, 'a');       // 19 bytes of date, time and blank
    for (int i = 0; i < 10; ++i)
        log.printf("%s\n", chunk.c_str()); // 1000 bytes: not yet
    EXPECT_FALSE(TestSupport::fileExists(path + ".old"));
    log.printf("%s\n", chunk.c_str()); // 1100 >= 1024: rolled
    // The line that reaches the limit is written first and moves with the rest, so no line is
    // split over two files.
    EXPECT_EQ(readFile(path + ".old").size(), 1100u);
    EXPECT_EQ(readFile(path).size(), 0u);

    // Eleven more lines reach 1100 bytes again; a backup that was appended to would hold 2200.
    log.printf("%s\n", chunk.c_str());
    for (int i = 0; i < 10; ++i)
        log.printf("%s\n", chunk.c_str());
    EXPECT_EQ(readFile(path + ".old").size(), 1100u); // the previous backup was replaced
}

TEST_F(LoggerTest, file_over_the_limit_is_rolled_when_opened_one_at_the_limit_is_not)
{
    const std::string over = dir.write("over.log", std::string(1025, 'o'));
    {
        LoggerBase log(over.c_str(), Log::ROLLING, 1);
        EXPECT_EQ(readFile(over + ".old").size(), 1025u);
        EXPECT_EQ(readFile(over).size(), 0u);
    }
    const std::string at = dir.write("at.log", std::string(1024, 'o'));
    // Opening rolls only a file above 1024 bytes, whereas a write rolls at 1024 or more. This file
    // therefore stays until the 20-byte line below takes it to 1044.
    LoggerBase log(at.c_str(), Log::ROLLING, 1);
    EXPECT_FALSE(TestSupport::fileExists(at + ".old"));
    log.printf("x\n");
    EXPECT_EQ(readFile(at + ".old").size(), 1024u + 20u);
}

TEST_F(LoggerTest, unopenable_file_leaves_logger_silent)
{
    const std::string path = dir.file("missing/dir/x.log");
    // The folder does not exist, so the file cannot be opened. The lines below take 619 bytes each
    // and would pass 1024 at the second.
    LoggerBase log(path.c_str(), Log::ROLLING, 1);
    testing::internal::CaptureStderr();
    // Past the roll-over size too: no backup, no folder, nothing anywhere.
    for (int i = 0; i < 3; ++i)
        EXPECT_NO_THROW(log.printf("%s\n", std::string(600, 'n').c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(TestSupport::fileExists(dir.file("missing")));
    EXPECT_FALSE(TestSupport::fileExists(path + ".old"));
    // The same logger writes again once given a file it can open.
    const std::string usable = dir.file("x.log");
    log.setFile(usable.c_str(), Log::APPEND, 1);
    const std::time_t first = std::time(nullptr);
    log.printf("back\n");
    EXPECT_EQ(dated(readFile(usable), first, std::time(nullptr)), "DATE back\n");
}

TEST_F(LoggerTest, ice_messages_errors_at_error_everything_else_at_debug)
{
    Ice::LoggerPtr ice = new IceMessageLogger();
    {
        // The inner block ends this capture before the one at DEBUG begins.
        LogCapture capture(Log::INFO);
        ice->warning("w");
        ice->print("p");
        ice->trace("Network", "t");
        ice->error("e");
        // Of the four messages only the error passes at INFO, so even Ice's warnings rank below
        // it.
        EXPECT_EQ(capture.lines().size(), 1u);
        EXPECT_TRUE(capture.contains("ERROR - ZyrUtilities::IceMessageLogger: e\n"));
    }
    LogCapture capture(Log::DEBUG);
    ice->warning("w");
    ice->trace("Network", "t");
    EXPECT_TRUE(capture.contains("DEBUG - ZyrUtilities::IceMessageLogger: w\n"));
    EXPECT_TRUE(capture.contains("DEBUG - ZyrUtilities::IceMessageLogger: Network t\n"));
}
