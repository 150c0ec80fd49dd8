#pragma once

#include "IDecoder.h"

namespace ZyrCodec {

class NcBaseDecoder;

// The decoder of image codec 2 (NC): finds the three bit streams in an update's
// payload and has the NC core decode them into the frame buffer at the
// update's corner. Called by the codec layer on the image servant's thread,
// one update at a time; owns its core and the aligned block the core lives in.
class NcDecoder final : public IDecoder
{
public:
    // Bytes of the block the core is built in (16-byte aligned).
    static constexpr unsigned kBaseMemoryBytes = 2560;

    // Probes the processor: with SSE2 it builds the SSE2 core, with MMX
    // alone the MMX one, and logs which at DEBUG; with neither (or no
    // memory) it logs one ERROR line and has no core.
    NcDecoder();
    ~NcDecoder() override;

    // Decodes the update `in` (payload of in->length bytes, rectangle x, y,
    // width, height) into the frame `out`. Never reads outside the payload nor
    // writes outside the rectangle. On failure writes one ERROR line and keeps
    // the pixels already written; without a core the update is dropped.
    void decode(std::shared_ptr<Imagery::Image> in, std::shared_ptr<Imagery::Image> out) override;
    // The quality comes with each update: both do nothing.
    virtual void setQualityFactor() {}
    virtual void getQualityFactor() {}

private:
    NcBaseDecoder* base;
    void* baseMemory;
};

} // namespace ZyrCodec
