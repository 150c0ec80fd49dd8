#pragma once

#include "PanelItemHandler.h"

namespace Receiver {

// Hotkeys.IsSendFirstKeyInSequenceEnabled: the Hotkeys tab's first-key box; every
// display view sends or holds the first key of a hot-key sequence.
class HotkeysIsSendFirstKeyInSequenceEnabledHandler final : public PanelSwitchHandler
{
public:
    explicit HotkeysIsSendFirstKeyInSequenceEnabledHandler(UIDirector& director);
    void updateDomain(bool on) override;
};

} // namespace Receiver
