#pragma once

#include "IScreenGeometry.h"

namespace Receiver {

// The screens of the application's display, asked afresh on every call; 0 for a
// screen index outside 0 to getNumScreens() - 1.
// Threads: GUI thread, with the application running.
class ScreenGeometry final : public IScreenGeometry
{
public:
    int getNumScreens() const override;
    int getScreenCoordinateX(int screen) const override;
    int getScreenCoordinateY(int screen) const override;
    int getScreenWidth(int screen) const override;
    int getScreenHeight(int screen) const override;
};

} // namespace Receiver
