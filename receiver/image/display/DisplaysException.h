#pragma once

#include "Exception.h"

namespace ZyrDisplayInt {

// Any failure of the physical display layout.
class DisplaysException : public ZyrUtilities::Exception
{
public:
    using ZyrUtilities::Exception::Exception;
};

} // namespace ZyrDisplayInt
