#pragma once

#include "GroupFlagHandler.h"

namespace Receiver {

// Clipboard.IsMutable: the Clipboard tab's controls (disabled where clipboard
// sharing is not supported).
class ClipboardIsMutableHandler final : public GroupFlagHandler
{
public:
    explicit ClipboardIsMutableHandler(UIDirector& director);
};

} // namespace Receiver
