// Feeds arbitrary NC payloads to the decoder, on both transform paths: no
// crash, no write outside the rectangle, and identical pixels on both paths.
#include "DecoderFuzzFrame.h"
#include "NcDecoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ZyrCodec::NcDecoder portable(ZyrCodec::NcTransform::Path::Portable);
    static ZyrCodec::NcDecoder best(ZyrCodec::NcTransform::bestPath());
    DecoderFuzzFrame a;
    DecoderFuzzFrame b;
    if (!a.place(data, size) || !b.place(data, size)) {
        return 0;
    }
    const bool decodedA = portable.decode(a.payload, a.length, a.rect, a.view());
    const bool decodedB = best.decode(b.payload, b.length, b.rect, b.view());
    a.checkOutside();
    if (decodedA != decodedB || a.pixels != b.pixels) {
        std::abort();
    }
    return 0;
}
