#pragma once

#include "PanelItemHandler.h"

namespace Receiver {

// Stats.IsColorizerEnabled: the Statistics tab's colorizer box; every display
// view tints its updated rectangles or not.
class StatsIsColorizerEnabledHandler final : public PanelSwitchHandler
{
public:
    explicit StatsIsColorizerEnabledHandler(UIDirector& director);
    void updateDomain(bool on) override;
};

} // namespace Receiver
