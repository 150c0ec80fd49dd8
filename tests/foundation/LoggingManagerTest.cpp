/*
 * Each test checks the logging manager from outside: it puts values in the settings table, starts
 * the manager, logs through the ZLOG macros and reads the resulting file or the logger's level.
 * The table, the manager, the logger and the default file name are process-wide, so the fixture
 * rebuilds or restores them around every test. Settings made before start() shape the first
 * initialisation; later ones test what a running manager picks up by itself.
 */
#include "Globals.h"
#include "LogCapture.h"
#include "Logger.h"
#include "LoggingManager.h"
#include "SettingsTestSupport.h"
#include "Singleton.h"
#include "TempDir.h"
#include "UserProperties.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ZyrUtilities;
using Receiver::LoggingManager;
using Receiver::UserProperties;
using SettingsTest::deliverPosted;
using TestSupport::fileExists;
using TestSupport::LogCapture;
using TestSupport::readFile;
using TestSupport::TempDir;

namespace {

// The process-wide settings table, built anew with its default log file in a
// temporary directory, the process-wide manager on it, and a logger put back to
// "no output" at INFO afterwards.
class LoggingManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedLogFile = Receiver::Globals::defaultLogFile;
        // The default name has to change before the table is rebuilt, because the new table takes
        // its default log file from it.
        Receiver::Globals::defaultLogFile = dir.file("default.log");
        ZyrUtilities::Singleton<UserProperties>::destroy();
        table = ZyrUtilities::Singleton<UserProperties>::Instance();
        deliverPosted();
    }
    void TearDown() override
    {
        // The manager goes before the table it works on, and the logger lets go of its file while
        // the temporary directory still exists: dir is destroyed only after TearDown.
        LoggingManager::destroy();
        ZyrUtilities::Singleton<UserProperties>::destroy();
        g_logger.setFile(nullptr, Log::NO_OUTPUT, 0);
        g_logger.setLevel(Log::INFO);
        Receiver::Globals::defaultLogFile = m_savedLogFile;
    }

    void set(const char* key, const std::string& value)
    {
        table->setProperty(UserProperties::fullName(key), value);
        // A change arrives queued, so it is delivered here; callers can then check its effect on
        // the very next line.
        deliverPosted();
    }
    std::string value(const char* key) const
    {
        // The key must name an existing property, as the result is dereferenced at once.
        return table->getProperty(UserProperties::fullName(key))->slotGetValue();
    }
    void start()
    {
        manager = LoggingManager::Instance();
        manager->initLogging();
    }

    TempDir dir;
    // Both pointers are borrowed from the singletons, which TearDown destroys.
    UserProperties* table = nullptr;
    LoggingManager* manager = nullptr;

private:
    std::string m_savedLogFile;
};

} // namespace

TEST_F(LoggingManagerTest, writes_the_configured_file_at_the_configured_level)
{
    const std::string path = dir.file("a.log");
    set("Log.Filename", path);
    set("Log.Level", "WARN");
    start();
    ZLOG_DEBUG("Test::run() debug line");
    ZLOG_INFO("Test::run() info line");
    ZLOG_WARN("Test::run() warn line");
    ZLOG_ERROR("Test::run() error line");
    ZLOG_FATAL("Test::run() fatal line");
    // The logger still has the file open here, so the lines must have reached it without a close.
    const std::string text = readFile(path);
    EXPECT_EQ(text.find("info line"), std::string::npos);
    EXPECT_EQ(text.find("debug line"), std::string::npos);
    // Level names are padded to five characters: WARN is followed by two spaces before the dash,
    // ERROR by one.
    EXPECT_NE(text.find("WARN  - Test::run() warn line"), std::string::npos);
    EXPECT_NE(text.find("ERROR - Test::run() error line"), std::string::npos);
    EXPECT_NE(text.find("FATAL - Test::run() fatal line"), std::string::npos);
}

TEST_F(LoggingManagerTest, invalid_level_falls_back_to_the_default_with_two_error_lines)
{
    set("Log.Level", "debug");
    // The capture must exist before Instance(), which already checks the level; initLogging() is
    // not needed for the two lines.
    LogCapture capture(Log::DEBUG);
    manager = LoggingManager::Instance();
    EXPECT_EQ(value("Log.Level"), "INFO");
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    // Skips the 18 characters ahead of the level name; substr would throw on a shorter line.
    EXPECT_EQ(lines[0].substr(18),
              "ERROR - LoggingManager::validateLogLevel: invalid log level specified: debug");
    EXPECT_EQ(lines[1].substr(18), "ERROR -     using default log level: INFO");
}

TEST_F(LoggingManagerTest, level_follows_the_setting_and_ignores_unknown_names)
{
    set("Log.Filename", dir.file("a.log"));
    start();
    EXPECT_EQ(g_logger.level(), Log::INFO);
    set("Log.Level", "ERROR");
    EXPECT_EQ(g_logger.level(), Log::ERROR);
    set("Log.Level", "Verbose");
    // While running, an unknown name leaves ERROR in force, unlike at creation, where the setting
    // is reset to INFO.
    EXPECT_EQ(g_logger.level(), Log::ERROR);
    EXPECT_EQ(readFile(dir.file("a.log")), "");
}

TEST_F(LoggingManagerTest, file_logger_off_writes_nothing_but_creates_the_file)
{
    const std::string path = dir.file("off.log");
    set("Log.IsFileLoggerEnabled", "0");
    set("Log.Filename", path);
    start();
    ZLOG_ERROR("Test::run() not written");
    EXPECT_TRUE(fileExists(path));
    EXPECT_EQ(readFile(path), "");

    set("Log.IsFileLoggerEnabled", "1");
    ZLOG_ERROR("Test::run() written");
    // "not written" would match too, but the file was found empty just before.
    EXPECT_NE(readFile(path).find("written"), std::string::npos);
}

TEST_F(LoggingManagerTest, new_file_name_takes_effect_at_the_next_initialisation)
{
    set("Log.Filename", dir.file("first.log"));
    start();
    int changes = 0;
    QObject::connect(manager, &LoggingManager::signalLogSettingsChanged, [&] { ++changes; });
    set("Log.Filename", dir.file("second.log"));
    ZLOG_INFO("Test::run() one");
    manager->slotReinitializeLogging();
    ZLOG_INFO("Test::run() two");
    EXPECT_NE(readFile(dir.file("first.log")).find("one"), std::string::npos);
    EXPECT_NE(readFile(dir.file("second.log")).find("two"), std::string::npos);
    EXPECT_EQ(readFile(dir.file("second.log")).find("one"), std::string::npos);
    // Changing the file name and reinitialising together give exactly one signal.
    EXPECT_EQ(changes, 1);
}

TEST_F(LoggingManagerTest, unwritable_file_falls_back_to_the_default_file)
{
    set("Log.Filename", dir.file("a.log"));
    start();
    // The parent directories do not exist, so opening fails whatever rights the user has.
    const std::string bad = dir.file("missing/dir/x.log");
    set("Log.Filename", bad);
    manager->slotFinalizeLogfilePath();
    EXPECT_EQ(value("Log.Filename"), dir.file("default.log"));
    const std::string text = readFile(dir.file("default.log"));
    EXPECT_NE(text.find("ERROR - LoggingManager::validateLogfile: unable to write to logfile " + bad +
                        "\n"),
              std::string::npos);
    EXPECT_NE(text.find("ERROR -     using default logfile : " + dir.file("default.log") + "\n"),
              std::string::npos);
}

TEST_F(LoggingManagerTest, size_limit_rolls_the_file_over)
{
    const std::string path = dir.file("roll.log");
    set("Log.Filename", path);
    start();
    set("Log.MaxFileSize", "1");
    // Eight lines with 200 filler characters each exceed 1600 bytes, enough to pass the limit set
    // on the running logger.
    const std::string filler(200, 'x');
    for (int i = 0; i < 8; ++i)
        ZLOG_INFO("Test::run() " << utf8(filler));
    EXPECT_TRUE(fileExists(path + ".old"));
}

// The settings are applied again on the GUI thread (a setting's change arrives
// queued, after the threads of the program have started writing): a line another
// thread writes meanwhile goes to the file all the same.
TEST_F(LoggingManagerTest, lines_of_other_threads_are_kept_while_the_settings_are_applied_again)
{
    const std::string path = dir.file("busy.log");
    set("Log.Filename", path);
    start();
    constexpr int lineCount = 1000;
    // True before the thread starts, so the loop below cannot end before the writer has run.
    std::atomic<bool> isWriting{true};
    std::thread writer([&] {
        for (int i = 0; i < lineCount; ++i)
            ZLOG_INFO("Test::run() line " << i);
        isWriting = false;
    });
    while (isWriting)
        manager->initLogging();
    writer.join();
    const std::string text = readFile(path);
    int kept = 0;
    // Stepping one past each match keeps find from returning it again; a lost or doubled line
    // changes the count.
    for (std::size_t at = 0; (at = text.find("Test::run() line ", at)) != std::string::npos; ++at)
        ++kept;
    EXPECT_EQ(kept, lineCount);
}
