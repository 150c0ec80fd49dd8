#pragma once

#include "WindowSwitchHandler.h"

namespace Receiver {

// IsSnapEnabled: every session window's snapping, and its snap button by the
// setting's flag.
class SnapHandler final : public WindowSwitchHandler
{
public:
    explicit SnapHandler(UIDirector& director);
};

} // namespace Receiver
