#pragma once

namespace Receiver {

// The screens of the desktop as the session windows see them: how many, and each
// one's position and size in desktop coordinates. Screen 0 is the default one.
// Threads: GUI thread.
class IScreenGeometry
{
public:
    virtual int getNumScreens() const = 0;
    virtual int getScreenCoordinateX(int screen) const = 0;
    virtual int getScreenCoordinateY(int screen) const = 0;
    virtual int getScreenWidth(int screen) const = 0;
    virtual int getScreenHeight(int screen) const = 0;
    virtual ~IScreenGeometry() = default;
};

} // namespace Receiver
