#pragma once

#include "DisplaysException.h"

namespace ZyrDisplayInt {

// A failure of the X11 display layout; the text says where and why.
class X11DisplaysException : public DisplaysException
{
public:
    using DisplaysException::DisplaysException;
};

} // namespace ZyrDisplayInt
