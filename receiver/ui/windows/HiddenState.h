#pragma once

#include "MenubarVisibilityState.h"

namespace Receiver {

// The toolbar is hidden. A pointer in the band starts the show timer when the
// setting IsAutoMenubarEnabled allows it (read afresh each time); a show request
// pins the toolbar. Entering hides the toolbar.
class HiddenState final : public MenubarVisibilityState
{
    Q_OBJECT

public:
    explicit HiddenState(MenubarVisibilityStateMachine* machine);

    void onMouseInRange() override;
    void onShowMenubar() override;
    void onEnter() override;

    bool isAutoMenubarEnabled() const;
};

} // namespace Receiver
