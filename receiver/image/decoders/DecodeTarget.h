#pragma once

#include "Image.h"
#include "PixelView.h"

#include <cstddef>
#include <cstdint>

namespace ZyrCodec {

// The pixel view and rectangle of one decode call, taken from the codec
// layer's two image records; valid only during that call.
struct DecodeTarget final
{
    PixelView frame;
    UpdateRect rect;

    // False when the frame record cannot hold its own rows or the rectangle
    // does not lie inside it (the update is then dropped).
    bool take(const Imagery::Image& in, const Imagery::Image& out)
    {
        if (out.bytes == nullptr || out.width < 0 || out.height < 0 || out.stride < out.width ||
            reinterpret_cast<uintptr_t>(out.bytes) % alignof(uint32_t) != 0 ||
            out.length / 4 / size_t(out.stride > 0 ? out.stride : 1) < size_t(out.height)) {
            return false;
        }
        frame =
            PixelView{reinterpret_cast<uint32_t*>(out.bytes), out.width, out.height, out.stride};
        rect = UpdateRect{in.x, in.y, in.width, in.height};
        return rect.fitsIn(frame);
    }
};

} // namespace ZyrCodec
