#pragma once

#include "WindowSwitchHandler.h"

namespace Receiver {

// IsMenubarEnabled: whether every session window may show its toolbar.
class MenubarHandler final : public WindowSwitchHandler
{
public:
    explicit MenubarHandler(UIDirector& director);
};

} // namespace Receiver
