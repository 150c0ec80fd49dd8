#pragma once

#include "PanelItemHandler.h"

namespace Receiver {

// IsMatchReceiverPhysicalDisplaysEnabled: the General tab's layout box, enabled
// only while resolution matching is on; every session's display-layout matching.
class IsMatchReceiverPhysicalDisplaysEnabledHandler final : public PanelSwitchHandler
{
public:
    explicit IsMatchReceiverPhysicalDisplaysEnabledHandler(UIDirector& director);
    void enableUi(bool on) override;
    void updateDomain(bool on) override;
};

} // namespace Receiver
