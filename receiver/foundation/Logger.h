#pragma once

#include "LoggerBase.h"
#include "WideText.h"

#include <atomic>
#include <sstream>
#include <string>

namespace ZyrUtilities {

// The receiver's logger: a LoggerBase with the current level (INFO at load).
// The level is read without a lock by every caller and written by the logging
// manager on the GUI thread.
class Logger final : public LoggerBase
{
public:
    Logger() : LoggerBase(Log::NO_OUTPUT) {}

    int level() const { return m_level.load(std::memory_order_relaxed); }
    void setLevel(int level) { m_level.store(level, std::memory_order_relaxed); }
    bool isEnabled(int level) const { return this->level() >= level; }

    // Writes a line built in a wide stream (see WideText for the text rules).
    void write(const std::wstring& text);

private:
    std::atomic<int> m_level{Log::INFO};
};

} // namespace ZyrUtilities

extern ZyrUtilities::Logger g_logger;

// ZLOG(level, stream expression): tests the level first, so a suppressed line
// costs no formatting; then writes prefix, text and end of line. The text starts
// with the class and method name: ZLOG_ERROR("Foo::bar() failed: " << e);
#define ZLOG(level, text)                                                                    \
    do {                                                                                     \
        if (g_logger.isEnabled(level)) {                                                     \
            std::wostringstream zlogStream_;                                                 \
            zlogStream_ << ::ZyrUtilities::Log::prefix(level) << text << std::endl;          \
            g_logger.write(zlogStream_.str());                                               \
        }                                                                                    \
    } while (0)

#define ZLOG_FATAL(text) ZLOG(::ZyrUtilities::Log::FATAL, text)
#define ZLOG_ERROR(text) ZLOG(::ZyrUtilities::Log::ERROR, text)
#define ZLOG_WARN(text) ZLOG(::ZyrUtilities::Log::WARN, text)
#define ZLOG_INFO(text) ZLOG(::ZyrUtilities::Log::INFO, text)
#define ZLOG_DEBUG(text) ZLOG(::ZyrUtilities::Log::DEBUG, text)
