#pragma once

#include "MenubarVisibilityState.h"

namespace Receiver {

// The toolbar was shown because the pointer rested in the band: leaving the band
// starts the hide timer; a show request pins it, a hide request hides it.
// Entering shows the toolbar.
class AutoVisibleState final : public MenubarVisibilityState
{
    Q_OBJECT

public:
    explicit AutoVisibleState(MenubarVisibilityStateMachine* machine);

    void onMouseOutRange() override;
    void onShowMenubar() override;
    void onHideMenubar() override;
    void onEnter() override;
};

} // namespace Receiver
