#pragma once

#include <cstddef>

namespace Imagery {

// One image in memory as the image servant hands it to a decoder: either an
// update (`in`: the payload as received) or the frame buffer (`out`). It does
// not own its bytes; it is valid for the duration of one decode call.
//
//            in (the update)                   out (the frame buffer)
// bytes      first payload byte                first pixel (top-left)
// length     payload bytes received            width x height x 4
// x, y       update's corner in the frame      0, 0
// width,     update's size in pixels           frame size in pixels
//  height
// size       width x height x 4 (saturated)    width x height x 4
// stride     frame width in pixels             frame width in pixels
//
// Frame pixels are 32-bit words 0x00RRGGBB (byte 0 blue, byte 1 green, byte 2
// red, byte 3 unused) in packed rows: pixel (px, py) starts at byte
// (py x stride + px) x 4 of out.bytes.
struct Image
{
    unsigned char* bytes = nullptr;
    std::size_t length = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int size = 0;
    int stride = 0;
};

// True when the update rectangle of `in` (x, y, width, height >= 0) lies
// wholly inside the frame `out`: it may end exactly at the right or bottom
// edge, and may be empty. Computed without overflow.
inline bool rectangleInside(const Image& in, const Image& out)
{
    return in.x >= 0 && in.y >= 0 && in.width >= 0 && in.height >= 0 && in.x <= out.width &&
           in.y <= out.height && in.width <= out.width - in.x && in.height <= out.height - in.y;
}

// width x height x 4 of the rectangle of `in` in bytes, without overflow
// (a rectangle that passed rectangleInside is no larger than the frame).
inline std::size_t rectangleBytes(const Image& in)
{
    return static_cast<std::size_t>(in.width > 0 ? in.width : 0) *
           static_cast<std::size_t>(in.height > 0 ? in.height : 0) * 4u;
}

// Address of frame pixel (px, py); the caller has checked that it is inside.
inline unsigned char* pixelAddress(const Image& out, int px, int py)
{
    return out.bytes + (static_cast<std::size_t>(py) * static_cast<std::size_t>(out.stride) +
                        static_cast<std::size_t>(px)) * 4u;
}

} // namespace Imagery
