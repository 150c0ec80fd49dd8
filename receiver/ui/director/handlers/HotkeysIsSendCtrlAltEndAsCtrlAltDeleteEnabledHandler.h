#pragma once

#include "PanelItemHandler.h"

namespace Receiver {

// Hotkeys.IsSendCtrlAltEndAsCtrlAltDeleteEnabled: the Hotkeys tab's Ctrl-Alt-End
// box; every display view's Ctrl-Alt-End mapping.
class HotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabledHandler final : public PanelSwitchHandler
{
public:
    explicit HotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabledHandler(UIDirector& director);
    void updateDomain(bool on) override;
};

} // namespace Receiver
