#pragma once

#include "UpdateRect.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The frame a decoder fuzz target writes into: the first four input bytes
// place the update rectangle, the rest is the payload. Every pixel outside the
// rectangle must keep its marker.
struct DecoderFuzzFrame
{
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 80;
    static constexpr uint32_t kMarker = 0xDE00BEEFu;

    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight, kMarker);
    ZyrCodec::UpdateRect rect;
    const uint8_t* payload = nullptr;
    size_t length = 0;

    // False when the input is too short to place a rectangle.
    bool place(const uint8_t* data, size_t size)
    {
        if (size < 4) {
            return false;
        }
        rect.width = 1 + data[0] % kWidth;
        rect.height = 1 + data[1] % kHeight;
        rect.x = data[2] % (kWidth - rect.width + 1);
        rect.y = data[3] % (kHeight - rect.height + 1);
        payload = data + 4;
        length = size - 4;
        return true;
    }

    ZyrCodec::PixelBufferView view()
    {
        return ZyrCodec::PixelBufferView{reinterpret_cast<unsigned char*>(pixels.data()), kWidth,
                                         kHeight, kWidth * 4};
    }

    void checkOutside() const
    {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y &&
                                    y < rect.y + rect.height;
                if (!inside && pixels[size_t(y) * kWidth + size_t(x)] != kMarker) {
                    std::abort();
                }
            }
        }
    }
};
