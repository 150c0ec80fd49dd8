#pragma once

#include <QtGlobal>

namespace ZyrUtilities {

// Carries Qt's messages into g_logger: debug at DEBUG, warning at WARN,
// critical at ERROR, fatal at FATAL, each with its "QtDebug: "-style tag.
class QtMsgLogger final
{
public:
    using Handler = QtMessageHandler;

    static void log(QtMsgType type, const char* message);
    // log(), then the calling thread's backtrace as DEBUG lines.
    static void logWithStack(QtMsgType type, const char* message);

    // Each installs its handler and returns the one it replaces.
    static Handler installDefaultLogger();
    static Handler installStackBacktraceLogger();
};

} // namespace ZyrUtilities
