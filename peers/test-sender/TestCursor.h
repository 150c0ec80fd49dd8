#pragma once

#include <Cursors.h>

namespace TestPeer {

// The pointer the sender shows: an X11-sender arrow (source and mask bitmaps,
// 1 bit per pixel, least significant bit first, rows padded to 32 bits) and the
// path it moves along from frame to frame. Pure functions.
class TestCursor final
{
public:
    static constexpr int kSize = 16;

    static Cursors::ICursorShapeData arrow();
    // The pointer position at frame `frame` on a width x height desktop: a loop
    // around the middle, always inside the desktop.
    static void position(int frame, int width, int height, short& x, short& y);
};

} // namespace TestPeer
