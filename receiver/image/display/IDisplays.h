#pragma once

#include "DisplayProperties.h"

namespace ZyrDisplayInt {

// The local physical display layout: which monitors make up the desktop,
// where each lies, and the screen mode. Implementations keep no state; every
// query asks again. Callers use it on one thread at a time (the GUI thread or
// the session's worker) and hold it in a shared pointer for one task.
class IDisplays
{
public:
    virtual ~IDisplays() = default;

    virtual int getNumPhysicalDisplays() const = 0;
    virtual int getNumActivePhysicalDisplays() const = 0;
    virtual int getNumDeactivePhysicalDisplays() const = 0;
    virtual int getVirtualDisplayWidth() const = 0;
    virtual int getVirtualDisplayHeight() const = 0;
    virtual int getVirtualDisplayXoffset() const = 0;
    virtual int getVirtualDisplayYoffset() const = 0;
    virtual bool isCompositionEnabled(wchar_t* text) const = 0;
    virtual DisplayProperties getPhysicalDisplayProperties(int index) const = 0;
    virtual void setPhysicalDisplayProperties(int index, const DisplayProperties& properties) = 0;
    virtual DisplayProperties getActivePhysicalDisplayProperties(int index) const = 0;
    virtual DisplayPropertiesList getDisplays() const = 0;
    virtual void setDisplays(const DisplayPropertiesList& displays) = 0;
    virtual void deactivatePhysicalDisplay(int index) = 0;
    virtual void activatePhysicalDisplay(int index, int x, int y, int width, int height,
                                         DisplayOrientation orientation) = 0;
    virtual bool isActivePhysicalDisplayInWindow(int index, int x, int y, int width,
                                                 int height) const = 0;
};

} // namespace ZyrDisplayInt
