#pragma once

#include "UpdateRect.h"

#include <cstdint>
#include <vector>

namespace DecoderTests {

// A frame buffer for tests, filled with a marker colour that no decoder
// writes by accident (bits 24 to 31 set).
struct FrameBuffer
{
    static constexpr uint32_t kUntouched = 0xDE00BEEFu;

    FrameBuffer(int width, int height)
        : pixels(size_t(width) * size_t(height), kUntouched), w(width), h(height)
    {}

    ZyrCodec::PixelBufferView view()
    {
        return ZyrCodec::PixelBufferView{reinterpret_cast<unsigned char*>(pixels.data()), w, h,
                                         w * 4};
    }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }

    // True when every pixel outside the rectangle still holds the marker.
    bool untouchedOutside(const ZyrCodec::UpdateRect& r) const
    {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                if (!inside && at(x, y) != kUntouched) {
                    return false;
                }
            }
        }
        return true;
    }

    bool allUntouched() const
    {
        for (uint32_t p : pixels) {
            if (p != kUntouched) {
                return false;
            }
        }
        return true;
    }

    std::vector<uint32_t> pixels;
    int w;
    int h;
};

} // namespace DecoderTests
