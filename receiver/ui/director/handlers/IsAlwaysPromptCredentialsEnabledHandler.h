#pragma once

#include "PanelItemHandler.h"

namespace Receiver {

// IsAlwaysPromptCredentialsEnabled: the General tab's credentials box. Nothing
// live follows it: the security context reads the setting when it logs in.
class IsAlwaysPromptCredentialsEnabledHandler final : public PanelSwitchHandler
{
public:
    explicit IsAlwaysPromptCredentialsEnabledHandler(UIDirector& director);
};

} // namespace Receiver
