/*
 * Keeps the message as bytes and prints them to narrow streams directly, to wide ones through
 * WideText.
 */
#include "Exception.h"

#include "WideText.h"

#include <ostream>

namespace ZyrUtilities {

Exception::Exception() : m_message("ZyrUtilities::Exception") {}

Exception::Exception(const std::string& message) : m_message(message) {}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    // The pointer is into m_message and dies with the exception.
    return m_message.c_str();
}

std::ostream& operator<<(std::ostream& out, const Exception& e)
{
    return out << e.what();
}

std::wostream& operator<<(std::wostream& out, const Exception& e)
{
    return WideText::writeBytes(out, e.what());
}

} // namespace ZyrUtilities
