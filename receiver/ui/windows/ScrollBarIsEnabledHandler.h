#pragma once

#include "SessionWindowSettingHandler.h"

namespace Receiver {

// Session.#.RemoteDisplayWindow.ScrollBar.IsEnabled: both scroll bars shown as
// needed, or never.
class ScrollBarIsEnabledHandler final
    : public SessionWindowSettingHandler<DisplayViewWindowHandlerBool, bool>
{
public:
    explicit ScrollBarIsEnabledHandler(DisplayViewWindow& window);
    void updateUi(bool on) override;
};

} // namespace Receiver
