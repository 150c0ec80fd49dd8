// Fuzzes the JPEG-LS payload decoder: arbitrary payloads into a 64 x 48
// rectangle of a 96 x 80 frame buffer; any byte changed outside the rectangle
// is a failure.
#include "JpegLsDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ZyrCodec::JpegLsDecoder decoder;
    const int W = 96, H = 80;
    const ZyrCodec::UpdateRect rect{16, 20, 64, 48};
    std::vector<unsigned char> frame(size_t(W) * H * 4, 0xA5);
    const ZyrCodec::PixelBufferView view{frame.data(), W, H, W * 4, ZyrCodec::PixelFormat::Xrgb32};
    decoder.decode(data, size, rect, view);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
            for (int b = 0; !inside && b < 4; ++b)
                if (frame[size_t(y * W + x) * 4 + size_t(b)] != 0xA5)
                    std::abort();
        }
    return 0;
}
