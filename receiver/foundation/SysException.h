#pragma once

#include "Exception.h"

namespace ZyrUtilities {

// A failed system or C-library call: the thrower's description and the error number.
// what() is the description alone; the stream operators add ": " and strerror(getErr()).
class SysException : public Exception
{
public:
    SysException(const std::string& message, int err);
    ~SysException() override;

    virtual int getErr() const;

private:
    int m_err;
};

std::ostream& operator<<(std::ostream& out, const SysException& e);
std::wostream& operator<<(std::wostream& out, const SysException& e);

} // namespace ZyrUtilities
