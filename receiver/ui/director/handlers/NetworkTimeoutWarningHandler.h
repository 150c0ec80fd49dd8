#pragma once

#include "NetworkTimeoutHandler.h"

namespace Receiver {

// Network.Timeout.Warning (milliseconds): the warning time-out box and every
// session's connection warning threshold.
class NetworkTimeoutWarningHandler final : public NetworkTimeoutHandler
{
public:
    explicit NetworkTimeoutWarningHandler(UIDirector& director);
};

} // namespace Receiver
