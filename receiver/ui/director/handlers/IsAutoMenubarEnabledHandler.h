#pragma once

#include "PanelItemHandler.h"

namespace Receiver {

// IsAutoMenubarEnabled: the General tab's auto-show box. Nothing live follows it:
// each window's toolbar reads the setting when the pointer reaches the top edge.
class IsAutoMenubarEnabledHandler final : public PanelSwitchHandler
{
public:
    explicit IsAutoMenubarEnabledHandler(UIDirector& director);
};

} // namespace Receiver
