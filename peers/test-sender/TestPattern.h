#pragma once

#include <Ice/BuiltinSequences.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TestPeer {

// The moving test patterns the sender draws, as 32-bit pixels in the frame
// buffer's byte order (blue, green, red, unused). Pure functions of the pattern,
// the rectangle and the frame number, so tests can recompute what they expect.
class TestPattern final
{
public:
    // "bars" (colour bars scrolling right), "gradient" (a diagonal ramp moving
    // down), "checker" (a 32-pixel checkerboard moving diagonally), "solid" (one
    // colour cycling per frame).
    static const std::vector<std::string>& names();
    static bool isKnown(const std::string& name);

    // The pixel at (x, y) of frame `frame`, as 0x00RRGGBB.
    static std::uint32_t pixel(const std::string& name, int x, int y, int frame);

    // The RAW payload of the rectangle (x, y, width, height): rows top first,
    // width pixels each, 4 bytes per pixel, nothing between rows. Empty for an
    // empty or negative size.
    static Ice::ByteSeq raw(const std::string& name, int x, int y, int width, int height, int frame);
};

} // namespace TestPeer
