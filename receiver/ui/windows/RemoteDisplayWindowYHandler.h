#pragma once

#include "SessionWindowSettingHandler.h"

namespace Receiver {

// Session.#.RemoteDisplayWindow.Y: the window goes to its stored position. The
// window writes the setting itself; nothing is written from here.
class RemoteDisplayWindowYHandler final
    : public SessionWindowSettingHandler<DisplayViewWindowHandlerInt, int>
{
public:
    explicit RemoteDisplayWindowYHandler(DisplayViewWindow& window);
    void updateUi(int y) override;
};

} // namespace Receiver
