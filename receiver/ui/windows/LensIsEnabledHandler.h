#pragma once

#include "SessionWindowSettingHandler.h"

namespace Receiver {

// Session.#.RemoteDisplayWindow.Lens.IsEnabled: nothing at once; the window reads
// the setting when it places its view.
class LensIsEnabledHandler final
    : public SessionWindowSettingHandler<DisplayViewWindowHandlerBool, bool>
{
public:
    explicit LensIsEnabledHandler(DisplayViewWindow& window);
};

} // namespace Receiver
