#pragma once

#include <exception>
#include <iosfwd>
#include <string>

namespace ZyrUtilities {

// Root of the receiver's own exceptions: a message and nothing else.
class Exception : public std::exception
{
public:
    Exception();
    explicit Exception(const std::string& message);
    ~Exception() override;

    const char* what() const noexcept override;

private:
    std::string m_message;
};

std::ostream& operator<<(std::ostream& out, const Exception& e);
std::wostream& operator<<(std::wostream& out, const Exception& e);

} // namespace ZyrUtilities
