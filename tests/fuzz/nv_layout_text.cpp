// NV-CONTROL metamode and Xinerama screen-information texts.
#include "X11Displays.h"
#include "X11DisplaysException.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    ZyrDisplayInt::X11Displays displays;
    ZyrDisplayInt::X11Displays::GeometryList list;
    try {
        displays.parseNvMetaMode(text, list);
        // Runs only when the metamode parse did not throw, on whatever list it filled.
        displays.adjustForPortraitMode(list, {0, 0, 1024, 2560});
    } catch (const ZyrDisplayInt::X11DisplaysException&) {
    }
    ZyrDisplayInt::X11Displays::DisplayGeometry screen;
    // Has its own try block, so a text the metamode reader refused still reaches this one; a
    // shared block would skip it.
    try {
        displays.parseNvXineramaScreenInfo(text, screen);
    } catch (const ZyrDisplayInt::X11DisplaysException&) {
    }
    return 0;
}
