#pragma once

#include "SessionWindowSettingHandler.h"

namespace Receiver {

// Session.#.RemoteDisplayWindow.ScrollX: the window scrolls its view again from
// its scroll settings.
class ScrollXHandler final : public SessionWindowSettingHandler<DisplayViewWindowHandlerInt, int>
{
public:
    explicit ScrollXHandler(DisplayViewWindow& window);
    void updateUi(int x) override;
};

} // namespace Receiver
