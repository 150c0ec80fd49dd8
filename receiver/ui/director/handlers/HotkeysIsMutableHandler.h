#pragma once

#include "GroupFlagHandler.h"

namespace Receiver {

// Hotkeys.IsMutable: the whole Hotkeys page.
class HotkeysIsMutableHandler final : public GroupFlagHandler
{
public:
    explicit HotkeysIsMutableHandler(UIDirector& director);
};

} // namespace Receiver
