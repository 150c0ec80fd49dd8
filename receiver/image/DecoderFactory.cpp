/*
 * Maps a codec number to a new decoder object and to the name used in log lines; both switches
 * work on the same four numbers.
 */
#include "DecoderFactory.h"

#include "JpegLsDecoder.h"
#include "NcDecoder.h"
#include "RawDecoder.h"
#include "VortaDecoder.h"

namespace ZyrCodec {

std::unique_ptr<IDecoder> createDecoder(int codec)
{
    switch (codec) {
    case CodecNumberRaw:
        return std::make_unique<RawDecoder>();
    case CodecNumberOstrel2:
        return std::make_unique<VortaDecoder>();
    case CodecNumberNc:
        return std::make_unique<NcDecoder>();
    case CodecNumberJpegLs:
        return std::make_unique<JpegLsDecoder>();
    // The caller has to test for null, which is the answer to a number outside 0..3.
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
