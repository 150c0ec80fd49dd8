#pragma once
// The JPEG-LS payload decoder (image codec 3): unwraps the payload's framing
// and decodes its JPEG-LS image into the frame buffer at the update's corner.
//
// Thread: one thread at a time (the image servant's update thread).
// Ownership: owns one JPEG-LS library handle for its whole life.

#include "IDecoder.h"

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

    // Decodes the payload of `in` (in->length bytes) into the frame `out` at
    // the update's corner. Reads only inside the payload and writes only
    // inside the rectangle; a failure logs one ERROR line, keeps the pixels
    // already written and leaves the decoder ready for the next update.
    // Without a library handle the update is dropped.
    void decode(std::shared_ptr<Imagery::Image> in, std::shared_ptr<Imagery::Image> out) override;
    // The codec has no quality setting: both do nothing.
    virtual void setQualityFactor() {}
    virtual void getQualityFactor() {}

private:
    void fail(const char* text);

    JlsHandle* handle;
};

} // namespace ZyrCodec
