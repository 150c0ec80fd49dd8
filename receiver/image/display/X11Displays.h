#pragma once

#include "IDisplays.h"

#include <string>
#include <vector>

struct _XDisplay;

namespace ZyrDisplayInt {

class NvControlQuery;

// The physical display layout of the local X11 desktop, from the first source
// that applies: the NVIDIA driver's monitors behind the X screen (NV-CONTROL),
// Xinerama, or the whole X screen. The screen mode goes through XRandR.
// No state of its own: every query asks the X server again over the
// application's X connection (QX11Info::display()), on the caller's thread.
// Every failure is an X11DisplaysException.
class X11Displays : public IDisplays
{
public:
    // One monitor rectangle during discovery, in X screen pixels.
    struct DisplayGeometry
    {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        bool operator==(const DisplayGeometry& o) const
        {
            return x == o.x && y == o.y && width == o.width && height == o.height;
        }
    };
    using GeometryList = std::vector<DisplayGeometry>;

    X11Displays() = default;

    int getNumPhysicalDisplays() const override;
    int getNumActivePhysicalDisplays() const override;
    int getNumDeactivePhysicalDisplays() const override;
    int getVirtualDisplayWidth() const override;
    int getVirtualDisplayHeight() const override;
    int getVirtualDisplayXoffset() const override;
    int getVirtualDisplayYoffset() const override;
    bool isCompositionEnabled(wchar_t* text) const override;
    DisplayProperties getPhysicalDisplayProperties(int index) const override;
    void setPhysicalDisplayProperties(int index, const DisplayProperties& properties) override;
    DisplayProperties getActivePhysicalDisplayProperties(int index) const override;
    DisplayPropertiesList getDisplays() const override;
    void setDisplays(const DisplayPropertiesList& displays) override;
    void deactivatePhysicalDisplay(int index) override;
    void activatePhysicalDisplay(int index, int x, int y, int width, int height,
                                 DisplayOrientation orientation) override;
    bool isActivePhysicalDisplayInWindow(int index, int x, int y, int width,
                                         int height) const override;

    void throwOnCondition(bool condition, const std::string& message) const;
    void enumerateDisplays(DisplayPropertiesList& out) const;
    void queryLayoutFromServer(GeometryList& out) const;
    void queryXineramaLayoutFromServer(GeometryList& out) const;
    bool isXineramaEnabled() const;
    bool isXrandrEnabled() const;
    bool isNvControlEnabled() const;

    // NV-CONTROL layout: the real query, and the same steps over any source.
    void queryNvLayoutFromServer(GeometryList& out) const;
    void queryNvLayout(const NvControlQuery& nv, GeometryList& out) const;
    // Pure text parsers and geometry helpers (no X needed).
    void parseNvMetaMode(const std::string& metaMode, GeometryList& out) const;
    void parseNvXineramaScreenInfo(const std::string& info, DisplayGeometry& screen) const;
    // Replaces the list by its turned list when only that fits the screen;
    // an empty list stays empty.
    void adjustForPortraitMode(GeometryList& list, const DisplayGeometry& screen) const;
    DisplayGeometry transposeGeometry(const DisplayGeometry& g) const;
    // The extent of the list from (0, 0); all zero for an empty list.
    DisplayGeometry findEnclosingGeometry(const GeometryList& list) const;
};

// Calls libXrandr's "XRRFindDisplay" for the connection, looked up by name in
// the program's global scope, once per process (the first call only; later
// calls do nothing, also when the lookup found nothing). Safe from any thread.
void XRRFindDisplayHack(_XDisplay* display);

} // namespace ZyrDisplayInt
