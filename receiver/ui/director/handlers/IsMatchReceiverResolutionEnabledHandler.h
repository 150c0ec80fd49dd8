#pragma once

#include "PanelItemHandler.h"

namespace Receiver {

// IsMatchReceiverResolutionEnabled: the General tab's box, which also decides
// whether the layout box may be enabled; every session's resolution matching.
class IsMatchReceiverResolutionEnabledHandler final : public PanelSwitchHandler
{
public:
    explicit IsMatchReceiverResolutionEnabledHandler(UIDirector& director);
    void updateUi(bool on) override;
    void updateDomain(bool on) override;
};

} // namespace Receiver
