#pragma once

#include "GroupFlagHandler.h"

namespace Receiver {

// Log.IsMutable: the Logging tab's file-logging group, level controls and
// restore-defaults button.
class LogIsMutableHandler final : public GroupFlagHandler
{
public:
    explicit LogIsMutableHandler(UIDirector& director);
};

} // namespace Receiver
