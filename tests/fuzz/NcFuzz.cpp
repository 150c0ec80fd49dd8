// Feeds arbitrary NC payloads to the decoder the codec layer makes and, through
// the same framing, to its SSE2 core and to the tests' plain reference core: no
// crash, no write outside the rectangle, and the same result and pixels from
// both cores and the decoder.
#include "DecoderFuzzFrame.h"
#include "NcDecoder.h"
#include "NcTestCores.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ZyrCodec::NcDecoder decoder;
    static DecoderTests::OpenNcCore sse2;
    static DecoderTests::PortableNcCore reference;
    DecoderFuzzFrame a;
    DecoderFuzzFrame b;
    DecoderFuzzFrame c;
    if (!a.place(data, size) || !b.place(data, size) || !c.place(data, size)) {
        return 0;
    }
    decoder.decode(a.update(), a.frame());
    const int resultB = DecoderTests::decodePayload(sse2, b.payload, b.length, b.corner(),
                                                    DecoderFuzzFrame::kWidth, b.width, b.height);
    const int resultC = DecoderTests::decodePayload(reference, c.payload, c.length, c.corner(),
                                                    DecoderFuzzFrame::kWidth, c.width, c.height);
    a.checkOutside();
    b.checkOutside();
    if (resultB != resultC || a.pixels != b.pixels || b.pixels != c.pixels) {
        std::abort();
    }
    return 0;
}
