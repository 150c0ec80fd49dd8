#pragma once

#include "NetworkTimeoutHandler.h"

namespace Receiver {

// Network.Timeout.Error (milliseconds): the error time-out box and every
// session's connection error threshold.
class NetworkTimeoutErrorHandler final : public NetworkTimeoutHandler
{
public:
    explicit NetworkTimeoutErrorHandler(UIDirector& director);
};

} // namespace Receiver
