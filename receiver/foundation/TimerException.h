#pragma once

#include "Exception.h"

namespace ZyrUtilities {

// A timed wait ran out.
class TimerException final : public Exception
{
public:
    using Exception::Exception;
    ~TimerException() override = default;
};

} // namespace ZyrUtilities
