#pragma once

#include "IDecoder.h"

#include <memory>

namespace ZyrCodec {

// Codec numbers as they travel (ZyrCodec::ImageCodec).
enum CodecNumber : int { CodecNumberRaw = 0, CodecNumberOstrel2 = 1, CodecNumberNc = 2, CodecNumberJpegLs = 3 };

// Makes the decoder of one codec number; null for a number without a decoder
// in this build. Each decoder that joins adds its case in DecoderFactory.cpp.
// Any thread; the caller owns the result.
std::unique_ptr<IDecoder> createDecoder(int codec);

// "RAW", "Ostrel2", "NC", "JPEG-LS", or "unknown".
const char* codecName(int codec);

} // namespace ZyrCodec
