#pragma once

#include <algorithm>
#include <cstdint>

namespace ZyrCodec {

// A rectangle with a cursor: walks sub-rectangles of an area left to right,
// then down. Coordinates are relative to the update. Plain value type.
struct VORTA_Block
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t bottom = 0;
    uint32_t right = 0;
    uint32_t left = 0;
    uint32_t start_width = 0;

    // The whole area w x h at (0, 0).
    VORTA_Block(uint32_t w, uint32_t h) : width(w), height(h), bottom(h), right(w), start_width(w)
    {}

    // Steps of w x h over the parent's current sub-rectangle.
    VORTA_Block(uint32_t w, uint32_t h, const VORTA_Block& parent)
        : x(parent.x), y(parent.y), bottom(parent.y + parent.height),
          right(parent.x + parent.width), left(parent.x)
    {
        width = start_width = std::min(w, right - x);
        height = std::min(h, parent.height);
    }

    bool move_down()
    {
        y += height;
        if (y >= bottom) {
            return false;
        }
        height = std::min(height, bottom - y);
        x = left;
        width = start_width;
        return true;
    }

    bool shorten(uint32_t n)
    {
        if (width == n) {
            return false;
        }
        x += n;
        width = std::min(width - n, right - x);
        return true;
    }

    // Steps to the next tile; false when the walk is done.
    bool next_tile()
    {
        x += width;
        if (x < right) {
            width = std::min(width, right - x);
            return true;
        }
        return move_down();
    }
};

} // namespace ZyrCodec
