#pragma once

#include "UIDirectorHandler.h"

namespace Receiver {

// Network.Timeout.IsGuiEnabled: nothing to do; the display views read the setting
// when they show the connection warning.
class NetworkDisconnectWarningGuiHandler final : public UIDirectorHandlerBool
{
public:
    explicit NetworkDisconnectWarningGuiHandler(UIDirector& director);
};

} // namespace Receiver
