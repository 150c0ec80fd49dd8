#pragma once
// The JPEG-LS payload decoder (image codec 3): unwraps the payload's framing
// and decodes its JPEG-LS image into the frame buffer at the update's corner.
//
// Thread: one thread at a time (the image servant's update thread).
// Ownership: owns one JPEG-LS library handle for its whole life.

#include "IDecoder.h"
#include "UpdateRect.h"

#include <cstddef>

struct JlsHandle;

namespace ZyrCodec {

// Decodes framed JPEG-LS payloads: int32 LE marker 42, int32 LE stream
// length, then the stream from SOI to EOI.
class JpegLsDecoder final : public IDecoder
{
public:
    JpegLsDecoder();
    ~JpegLsDecoder();
    JpegLsDecoder(const JpegLsDecoder&) = delete;
    JpegLsDecoder& operator=(const JpegLsDecoder&) = delete;

    // Decodes one payload of `payloadSize` bytes into `frame` inside `rect`.
    // Reads only inside the payload and writes only inside the rectangle; a
    // failure logs one ERROR line, keeps the pixels already written and
    // leaves the decoder ready for the next update. Answers whether the
    // update decoded (the codec layer itself reports nothing).
    bool decode(const unsigned char* payload, size_t payloadSize, const UpdateRect& rect, const PixelBufferView& frame);

    // The codec layer's entry: the update record and the frame buffer record.
    void decode(const Imagery::Image& in, const Imagery::Image& out) override;

private:
    bool fail(const char* text);

    JlsHandle* m_handle;
};

} // namespace ZyrCodec
