#pragma once

#include "GroupFlagHandler.h"

namespace Receiver {

// Mic.IsMutable: the microphone mute button (disabled where the microphone is not
// supported).
class MicIsMutableHandler final : public GroupFlagHandler
{
public:
    explicit MicIsMutableHandler(UIDirector& director);
};

} // namespace Receiver
