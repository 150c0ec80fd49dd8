#pragma once

#include "IDecoder.h"
#include "LogCapture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace DecoderTests {

// The rectangle of one update in frame pixels.
struct Rect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool contains(int px, int py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// A frame buffer for tests, filled with a marker colour that no decoder
// writes by accident (bits 24 to 31 set).
struct FrameBuffer
{
    static constexpr uint32_t kUntouched = 0xDE00BEEFu;

    FrameBuffer(int width, int height)
        : pixels(size_t(width) * size_t(height), kUntouched), w(width), h(height)
    {}

    // The frame record the image servant hands a decoder.
    std::shared_ptr<Imagery::Image> record()
    {
        auto out = std::make_shared<Imagery::Image>();
        out->bytes = reinterpret_cast<unsigned char*>(pixels.data());
        out->length = pixels.size() * 4;
        out->width = w;
        out->height = h;
        out->size = int(out->length);
        out->stride = w;
        return out;
    }

    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }

    // True when every pixel outside the rectangle still holds the marker.
    bool untouchedOutside(const Rect& r) const
    {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (!r.contains(x, y) && at(x, y) != kUntouched) {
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

// The update record the image servant hands a decoder: the payload and the
// rectangle in a frame frameWidth pixels wide.
inline std::shared_ptr<Imagery::Image> updateRecord(const std::vector<uint8_t>& payload,
                                                    const Rect& r, int frameWidth)
{
    auto in = std::make_shared<Imagery::Image>();
    in->bytes = const_cast<uint8_t*>(payload.data());
    in->length = payload.size();
    in->x = r.x;
    in->y = r.y;
    in->width = r.width;
    in->height = r.height;
    in->size = r.width * r.height * 4;
    in->stride = frameWidth;
    return in;
}

// One update through a decoder as the codec layer hands it on; true when the
// decoder wrote no ERROR line (decoders report failures only there).
inline bool decodes(ZyrCodec::IDecoder& decoder, const std::vector<uint8_t>& payload,
                    FrameBuffer& frame, const Rect& r)
{
    TestSupport::LogCapture log(2);
    decoder.decode(updateRecord(payload, r, frame.w), frame.record());
    return !log.contains("ERROR");
}

} // namespace DecoderTests
