#pragma once

#include "SessionWindowSettingHandler.h"

namespace Receiver {

// Session.#.RemoteDisplayWindow.X: the window goes to its stored position. The
// window writes the setting itself; nothing is written from here.
class RemoteDisplayWindowXHandler final
    : public SessionWindowSettingHandler<DisplayViewWindowHandlerInt, int>
{
public:
    explicit RemoteDisplayWindowXHandler(DisplayViewWindow& window);
    void updateUi(int x) override;
};

} // namespace Receiver
