#pragma once
// The rectangle of one image update.

#include "PixelBufferView.h"

namespace ZyrCodec {

// The rectangle of one update in frame-buffer pixels, as every image decoder
// takes it. A plain value.
struct UpdateRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // True when the view is valid and the rectangle is not negative and lies
    // inside it (checked without overflow).
    bool fitsIn(const PixelBufferView& view) const
    {
        return view.isValid() && x >= 0 && y >= 0 && width >= 0 && height >= 0 && x <= view.width &&
               width <= view.width - x && y <= view.height && height <= view.height - y;
    }
};

} // namespace ZyrCodec
