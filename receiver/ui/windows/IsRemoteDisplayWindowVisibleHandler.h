#pragma once

#include "SessionWindowSettingHandler.h"

namespace Receiver {

// Session.#.RemoteDisplayWindow.IsVisible: the window shown (at its stored
// position) or hidden.
class IsRemoteDisplayWindowVisibleHandler final
    : public SessionWindowSettingHandler<DisplayViewWindowHandlerBool, bool>
{
public:
    explicit IsRemoteDisplayWindowVisibleHandler(DisplayViewWindow& window);
    void updateUi(bool on) override;
};

} // namespace Receiver
