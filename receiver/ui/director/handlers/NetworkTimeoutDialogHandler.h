#pragma once

#include "NetworkTimeoutHandler.h"

namespace Receiver {

// Network.Timeout.Dialog (milliseconds): the dialog time-out box. Nothing live
// follows it: the prompts and security contexts read it when they start a timer.
class NetworkTimeoutDialogHandler final : public NetworkTimeoutHandler
{
public:
    explicit NetworkTimeoutDialogHandler(UIDirector& director);
};

} // namespace Receiver
