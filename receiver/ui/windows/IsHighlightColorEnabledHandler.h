#pragma once

#include "SessionWindowSettingHandler.h"

namespace Receiver {

// Session.#.RemoteDisplayWindow.IsHighlightColorEnabled: the view's tint on or off.
class IsHighlightColorEnabledHandler final
    : public SessionWindowSettingHandler<DisplayViewWindowHandlerBool, bool>
{
public:
    explicit IsHighlightColorEnabledHandler(DisplayViewWindow& window);
    void updateUi(bool on) override;
};

} // namespace Receiver
