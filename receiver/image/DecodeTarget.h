#pragma once

#include "Image.h"
#include "UpdateRect.h"

#include <climits>
#include <cstddef>

namespace ZyrCodec {

// The frame view and rectangle of one decode call, taken from the codec
// layer's two image records; valid only during that call, on its thread.
struct DecodeTarget final
{
    PixelBufferView frame;
    UpdateRect rect;

    // False when the frame record cannot hold its own rows or the rectangle
    // does not lie inside it (the update is then dropped).
    bool take(const Imagery::Image& in, const Imagery::Image& out)
    {
        const int bpp = PixelBufferView::kBytesPerPixel;
        if (out.bytes == nullptr || out.width < 0 || out.height < 0 || out.stride < out.width ||
            out.stride > INT_MAX / bpp ||
            out.length / size_t(bpp) / size_t(out.stride > 0 ? out.stride : 1) <
                size_t(out.height)) {
            return false;
        }
        frame = PixelBufferView{out.bytes, out.width, out.height, out.stride * bpp,
                                PixelFormat::Xrgb32};
        rect = UpdateRect{in.x, in.y, in.width, in.height};
        return rect.fitsIn(frame);
    }
};

} // namespace ZyrCodec
