/*
 * Passes the Ice run time's messages on to the program's log macros, keeping no state of its own.
 */
#include "IceMessageLogger.h"

#include "Logger.h"
#include "WideText.h"

namespace ZyrUtilities {

namespace {
const char* const TAG = "ZyrUtilities::IceMessageLogger: ";
}

void IceMessageLogger::print(const std::string& message)
{
    ZLOG_DEBUG(TAG << utf8(message));
}

void IceMessageLogger::trace(const std::string& category, const std::string& message)
{
    ZLOG_DEBUG(TAG << utf8(category) << L' ' << utf8(message));
}

void IceMessageLogger::warning(const std::string& message)
{
    ZLOG_DEBUG(TAG << utf8(message));
}

void IceMessageLogger::error(const std::string& message)
{
    ZLOG_ERROR(TAG << utf8(message));
}

// No prefix is ever stored, so callers get an empty string from clones too.
std::string IceMessageLogger::getPrefix()
{
    return std::string();
}

// The requested prefix is dropped. The returned smart pointer counts the references to the new
// object.
Ice::LoggerPtr IceMessageLogger::cloneWithPrefix(const std::string&)
{
    // One log for the whole program: a clone writes where this one does.
    return new IceMessageLogger();
}

} // namespace ZyrUtilities
