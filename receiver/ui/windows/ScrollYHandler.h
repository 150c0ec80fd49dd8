#pragma once

#include "SessionWindowSettingHandler.h"

namespace Receiver {

// Session.#.RemoteDisplayWindow.ScrollY: the window scrolls its view again from
// its scroll settings.
class ScrollYHandler final : public SessionWindowSettingHandler<DisplayViewWindowHandlerInt, int>
{
public:
    explicit ScrollYHandler(DisplayViewWindow& window);
    void updateUi(int y) override;
};

} // namespace Receiver
