/*
 * Routes Qt's message output into the application log. An installed handler converts the message
 * to UTF-8, routeOf chooses level and tag from the message type, and ZLOG writes the line. Qt's
 * message context is not used, so category and source position do not reach the log.
 */
#include "QtMsgLogger.h"

#include "Logger.h"
#include "WideText.h"

#include <QString>

#include <execinfo.h>

#include <cstdlib>

namespace ZyrUtilities {

namespace {

void logMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    QtMsgLogger::log(type, message.toUtf8().constData());
}

void logMessageWithStack(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    QtMsgLogger::logWithStack(type, message.toUtf8().constData());
}

struct Route
{
    int level;
    const char* tag;
};

bool routeOf(QtMsgType type, Route& route)
{
    switch (type) {
    case QtDebugMsg: route = {Log::DEBUG, "QtDebug: "}; return true;
    case QtWarningMsg: route = {Log::WARN, "QtWarning: "}; return true;
    case QtCriticalMsg: route = {Log::ERROR, "QtCritical: "}; return true;
    case QtFatalMsg: route = {Log::FATAL, "QtFatal: "}; return true;
    // Other types, QtInfoMsg among them, get no route, and log() writes nothing for them.
    default: return false;
    }
}

} // namespace

void QtMsgLogger::log(QtMsgType type, const char* message)
{
    Route route{};
    if (!routeOf(type, route))
        return;
    ZLOG(route.level, route.tag << utf8(message));
}

void QtMsgLogger::logWithStack(QtMsgType type, const char* message)
{
    log(type, message);
    void* frames[128];
    // At most 128 frames are recorded; deeper stacks are cut off at the outer end.
    const int count = backtrace(frames, 128);
    char** symbols = backtrace_symbols(frames, count);
    if (!symbols)
        return;
    for (int i = 0; i < count; ++i)
        ZLOG_DEBUG("stack[" << i << "]: " << utf8(symbols[i]));
    // backtrace_symbols allocates the array and its strings as one block, so a single free
    // releases everything.
    std::free(symbols);
}

QtMsgLogger::Handler QtMsgLogger::installDefaultLogger()
{
    return qInstallMessageHandler(logMessage);
}

QtMsgLogger::Handler QtMsgLogger::installStackBacktraceLogger()
{
    return qInstallMessageHandler(logMessageWithStack);
}

} // namespace ZyrUtilities
