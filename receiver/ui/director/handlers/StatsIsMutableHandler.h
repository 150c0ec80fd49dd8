#pragma once

#include "GroupFlagHandler.h"

namespace Receiver {

// Stats.IsMutable: the whole Statistics page.
class StatsIsMutableHandler final : public GroupFlagHandler
{
public:
    explicit StatsIsMutableHandler(UIDirector& director);
};

} // namespace Receiver
