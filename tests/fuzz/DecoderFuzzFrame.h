#pragma once

#include "Image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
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
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    const uint8_t* payload = nullptr;
    size_t length = 0;

    // False when the input is too short to place a rectangle.
    bool place(const uint8_t* data, size_t size)
    {
        if (size < 4) {
            return false;
        }
        width = 1 + data[0] % kWidth;
        height = 1 + data[1] % kHeight;
        x = data[2] % (kWidth - width + 1);
        y = data[3] % (kHeight - height + 1);
        payload = data + 4;
        length = size - 4;
        return true;
    }

    // The two records the image servant hands a decoder.
    std::shared_ptr<Imagery::Image> update() const
    {
        auto in = std::make_shared<Imagery::Image>();
        in->bytes = const_cast<uint8_t*>(payload);
        in->length = length;
        in->x = x;
        in->y = y;
        in->width = width;
        in->height = height;
        in->size = width * height * 4;
        in->stride = kWidth;
        return in;
    }
    std::shared_ptr<Imagery::Image> frame()
    {
        auto out = std::make_shared<Imagery::Image>();
        out->bytes = reinterpret_cast<unsigned char*>(pixels.data());
        out->length = pixels.size() * 4;
        out->width = kWidth;
        out->height = kHeight;
        out->size = int(out->length);
        out->stride = kWidth;
        return out;
    }

    // The rectangle's top-left pixel.
    uint32_t* corner() { return &pixels[size_t(y) * kWidth + size_t(x)]; }

    void checkOutside() const
    {
        for (int py = 0; py < kHeight; ++py) {
            for (int px = 0; px < kWidth; ++px) {
                const bool inside = px >= x && px < x + width && py >= y && py < y + height;
                if (!inside && pixels[size_t(py) * kWidth + size_t(px)] != kMarker) {
                    std::abort();
                }
            }
        }
    }
};
