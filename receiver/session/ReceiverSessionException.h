#pragma once

#include "Exception.h"

namespace ZyrCore {

// The receiver's device factory failed on its own account (the sender answered
// a channel request with no device session); carries its message only.
class ReceiverSessionException : public ZyrUtilities::Exception
{
public:
    using ZyrUtilities::Exception::Exception;
};

} // namespace ZyrCore
