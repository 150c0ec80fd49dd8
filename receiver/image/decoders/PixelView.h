#pragma once

#include <cstddef>
#include <cstdint>

namespace ZyrCodec {

// A plain view of 32-bit 0x00RRGGBB pixels the decoders write into: the frame
// buffer. The caller owns the pixels and keeps them alive during a decode.
struct PixelView
{
    uint32_t* pixels = nullptr;
    int width = 0;  // pixels per row shown
    int height = 0; // rows
    int stride = 0; // pixels from one row to the next (>= width)
};

// The rectangle of one update in frame-buffer pixels.
struct UpdateRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // True when the rectangle is not negative and lies inside the view
    // (checked without overflow).
    bool fitsIn(const PixelView& view) const
    {
        return x >= 0 && y >= 0 && width >= 0 && height >= 0 && view.width >= 0 &&
               view.height >= 0 && x <= view.width && width <= view.width - x && y <= view.height &&
               height <= view.height - y && view.stride >= view.width && view.pixels != nullptr;
    }

    // The update's top-left pixel; only valid when fitsIn(view).
    uint32_t* origin(const PixelView& view) const
    {
        return view.pixels + size_t(y) * size_t(view.stride) + size_t(x);
    }
};

} // namespace ZyrCodec
