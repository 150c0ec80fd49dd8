#pragma once

#include "Exception.h"

#include <string>

namespace SecurityNS {

// Failure of a check of the security context record: a message and an error id.
class SecurityContextException : public ZyrUtilities::Exception
{
public:
    SecurityContextException(const std::string& message, int errorId);
    ~SecurityContextException() override;

    virtual int getErrorId() const;

private:
    int m_errorId;
};

} // namespace SecurityNS
