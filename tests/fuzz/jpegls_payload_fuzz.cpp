// Fuzzes the JPEG-LS payload decoder: arbitrary payloads into a 64 x 48
// rectangle of a 96 x 80 frame buffer; any byte changed outside the rectangle
// is a failure.
#include "JpegLsDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ZyrCodec::JpegLsDecoder decoder;
    const int W = 96, H = 80;
    std::vector<unsigned char> frame(size_t(W) * H * 4, 0xA5);
    auto in = std::make_shared<Imagery::Image>();
    in->bytes = const_cast<uint8_t*>(data);
    in->length = size;
    in->x = 16;
    in->y = 20;
    in->width = 64;
    in->height = 48;
    in->size = 64 * 48 * 4;
    in->stride = W;
    auto out = std::make_shared<Imagery::Image>();
    out->bytes = frame.data();
    out->length = frame.size();
    out->width = W;
    out->height = H;
    out->size = int(frame.size());
    out->stride = W;
    decoder.decode(in, out);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool inside = x >= in->x && x < in->x + in->width && y >= in->y && y < in->y + in->height;
            for (int b = 0; !inside && b < 4; ++b)
                if (frame[size_t(y * W + x) * 4 + size_t(b)] != 0xA5)
                    std::abort();
        }
    return 0;
}
