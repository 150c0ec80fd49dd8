#pragma once

#include <Ice/BuiltinSequences.h>

#include <cstdint>

namespace TestPeer {

// Codes RAW frame-buffer rectangles as JPEG-LS update payloads (image codec 3)
// in the form the receiver's JPEG-LS decoder takes: int32 LE marker 42, int32 LE
// stream length, then one lossless stream from SOI to EOI. The stream has four
// 8-bit components per pixel, pixel-interleaved, in the frame buffer's byte
// order (blue, green, red, unused): the decoder writes its lines straight into
// the frame buffer, so each decoded line is the RAW row it came from.
// Stateless: any thread; each call uses a library handle of its own.
class JpegLsPayload final
{
public:
    static constexpr std::int32_t kMarker = 42;
    static constexpr int kHeaderBytes = 8;

    // The payload of the width x height rectangle whose RAW pixels are `raw`
    // (rows top first, 4 bytes a pixel, nothing between rows). Throws
    // std::invalid_argument when the size is not positive or `raw` does not
    // hold exactly width x height pixels, std::runtime_error (with the
    // library's messages) when the library refuses.
    static Ice::ByteSeq encode(const Ice::ByteSeq& raw, int width, int height);
};

} // namespace TestPeer
