#pragma once

#include "WindowSwitchHandler.h"

namespace Receiver {

// IsBordersEnabled: every session window's borders, and its borders button by the
// setting's flag.
class BordersHandler final : public WindowSwitchHandler
{
public:
    explicit BordersHandler(UIDirector& director);
};

} // namespace Receiver
