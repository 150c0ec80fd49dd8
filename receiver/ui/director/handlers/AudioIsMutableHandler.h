#pragma once

#include "GroupFlagHandler.h"

namespace Receiver {

// Audio.IsMutable: the four audio controls (disabled where audio output is not
// supported).
class AudioIsMutableHandler final : public GroupFlagHandler
{
public:
    explicit AudioIsMutableHandler(UIDirector& director);
};

} // namespace Receiver
