/*
 * Checks that Qt messages arrive in the program's log with a Qt tag and the matching level,
 * through the installed handler and through direct calls.
 */
#include "LogCapture.h"
#include "Logger.h"
#include "QtMsgLogger.h"

#include <QtGlobal>

#include <gtest/gtest.h>

using namespace ZyrUtilities;

TEST(QtMsgLogger, qt_messages_reach_the_log_with_their_tags_and_levels)
{
    TestSupport::LogCapture capture(Log::WARN);
    const auto previous = QtMsgLogger::installDefaultLogger();
    qDebug("quiet");
    qWarning("careful %d", 1);
    qCritical("bad");
    // Restored before the checks, so that Qt messages of later tests go to the earlier handler
    // again.
    qInstallMessageHandler(previous);

    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("WARN  - QtWarning: careful 1"), std::string::npos);
    EXPECT_NE(lines[1].find("ERROR - QtCritical: bad"), std::string::npos);
}

TEST(QtMsgLogger, debug_messages_need_debug_level_and_stack_variant_adds_frames)
{
    TestSupport::LogCapture capture(Log::DEBUG);
    QtMsgLogger::log(QtDebugMsg, "d");
    QtMsgLogger::log(QtInfoMsg, "ignored");
    // Called directly, because qFatal() itself would end the process.
    QtMsgLogger::logWithStack(QtFatalMsg, "f");
    EXPECT_TRUE(capture.contains("DEBUG - QtDebug: d\n"));
    EXPECT_FALSE(capture.contains("ignored"));
    EXPECT_TRUE(capture.contains("FATAL - QtFatal: f\n"));
    EXPECT_TRUE(capture.contains("DEBUG - stack[0]: "));
}
