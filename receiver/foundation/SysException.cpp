/*
 * Joins an exception's description and the system's text for its error number in one helper, so
 * narrow and wide streams print the same line.
 */
#include "SysException.h"

#include "WideText.h"

#include <cstring>
#include <ostream>

namespace ZyrUtilities {

namespace {
std::string describe(const SysException& e)
{
    char buffer[256];
    // The GNU strerror_r returns its text, which need not live in buffer.
    const char* text = strerror_r(e.getErr(), buffer, sizeof buffer);
    // In the C locale, what() "open" with error 2 gives "open: No such file or directory".
    return std::string(e.what()) + ": " + text;
}
} // namespace

SysException::SysException(const std::string& message, int err) : Exception(message), m_err(err) {}

SysException::~SysException() = default;

int SysException::getErr() const
{
    return m_err;
}

std::ostream& operator<<(std::ostream& out, const SysException& e)
{
    return out << describe(e);
}

std::wostream& operator<<(std::wostream& out, const SysException& e)
{
    return WideText::writeBytes(out, describe(e));
}

} // namespace ZyrUtilities
