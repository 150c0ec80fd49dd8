#pragma once

#include "IDecoder.h"

namespace ZyrCodec {

// The RAW codec: the payload is the update's pixels as they are, in.height
// rows of in.width 32-bit frame-buffer pixels, top row first, no padding.
class RawDecoder final : public IDecoder
{
public:
    RawDecoder() = default;

    // Copies the rows into the frame; a payload shorter than width x height x 4
    // bytes is refused whole with one ERROR line (nothing written).
    void decode(std::shared_ptr<Imagery::Image> in, std::shared_ptr<Imagery::Image> out) override;
    // The codec has no quality setting: both do nothing.
    virtual void setQualityFactor() {}
    virtual void getQualityFactor() {}
};

} // namespace ZyrCodec
