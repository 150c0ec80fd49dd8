#include "DecoderFactory.h"

#include "RawDecoder.h"

namespace ZyrCodec {

std::unique_ptr<IDecoder> createDecoder(int codec)
{
    switch (codec) {
    case CodecNumberRaw:
        return std::make_unique<RawDecoder>();
    // The Ostrel2, NC and JPEG-LS decoders plug in here.
    default:
        return nullptr;
    }
}

const char* codecName(int codec)
{
    switch (codec) {
    case CodecNumberRaw: return "RAW";
    case CodecNumberOstrel2: return "Ostrel2";
    case CodecNumberNc: return "NC";
    case CodecNumberJpegLs: return "JPEG-LS";
    default: return "unknown";
    }
}

} // namespace ZyrCodec
