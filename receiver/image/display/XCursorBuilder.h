#pragma once

#include <cstdint>

struct _XDisplay;

namespace Cursors {

// The X requests that make cursors, for the cursor factory. Every function
// checks its sizes against the bytes it is given first and answers 0 when it
// cannot make the cursor. GUI thread, application's X connection.
class XCursorBuilder final
{
public:
    XCursorBuilder() = delete;

    // A 16-bit-per-channel X colour.
    struct Colour
    {
        uint16_t red;
        uint16_t green;
        uint16_t blue;
    };

    // A two-colour cursor from a 1-bit source and mask (rows of bytesPerRow
    // bytes, bit order as lsbFirst says): source 1 = foreground, mask 1 = shown.
    static unsigned long pixmapCursor(_XDisplay* display, const unsigned char* source,
                                      const unsigned char* mask, int width, int height,
                                      int bytesPerRow, bool lsbFirst, Colour foreground,
                                      Colour background, int hotX, int hotY);
    // True when the server offers RENDER with a 32-bit ARGB picture format.
    static bool hasRender(_XDisplay* display);
    // A colour cursor through X Render from width x height premultiplied
    // 0xAARRGGBB pixels.
    static unsigned long argbCursor(_XDisplay* display, const uint32_t* pixels, int width,
                                    int height, int hotX, int hotY);
};

} // namespace Cursors
