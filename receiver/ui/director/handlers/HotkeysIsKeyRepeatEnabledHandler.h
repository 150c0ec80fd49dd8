#pragma once

#include "PanelItemHandler.h"

namespace Receiver {

// Hotkeys.IsKeyRepeatEnabled: the Hotkeys tab's key-repeat box; every display
// view's key repeat inside a hot-key sequence.
class HotkeysIsKeyRepeatEnabledHandler final : public PanelSwitchHandler
{
public:
    explicit HotkeysIsKeyRepeatEnabledHandler(UIDirector& director);
    void updateDomain(bool on) override;
};

} // namespace Receiver
