#pragma once

#include "PanelItemHandler.h"

namespace Receiver {

// IsGlobalImageUpdateEnabled: the General tab's box; every session's global image
// update switched on or off.
class IsGlobalImageUpdateEnabledHandler final : public PanelSwitchHandler
{
public:
    explicit IsGlobalImageUpdateEnabledHandler(UIDirector& director);
    void updateDomain(bool on) override;
};

} // namespace Receiver
