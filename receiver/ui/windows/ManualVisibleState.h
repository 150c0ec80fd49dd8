#pragma once

#include "MenubarVisibilityState.h"

namespace Receiver {

// The toolbar was shown on request: the pointer is ignored until a hide request.
// Entering shows the toolbar.
class ManualVisibleState final : public MenubarVisibilityState
{
    Q_OBJECT

public:
    explicit ManualVisibleState(MenubarVisibilityStateMachine* machine);

    void onHideMenubar() override;
    void onEnter() override;
};

} // namespace Receiver
