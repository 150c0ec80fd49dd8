// Feeds arbitrary Ostrel2 (Vorta) streams to the decoder: no crash, no write
// outside the rectangle; the same decoder lives on across inputs as it does
// across updates.
#include "DecoderFuzzFrame.h"
#include "VortaDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ZyrCodec::VortaDecoder decoder;
    DecoderFuzzFrame frame;
    if (!frame.place(data, size)) {
        return 0;
    }
    decoder.decode(frame.update(), frame.frame());
    frame.checkOutside();
    return 0;
}
