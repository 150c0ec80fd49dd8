#pragma once

#include "NcBaseDecoder.h"
#include "IDecoder.h"
#include "UpdateRect.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ZyrCodec {

// The decoder of image codec 2 (NC): finds the three bit streams in an update's
// payload and has the NC core decode them into the frame buffer at the
// update's corner. Called by the codec layer on the image servant's thread,
// one update at a time; owns its core for its whole life.
class NcDecoder final : public IDecoder
{
public:
    // Probes the processor: with SSE2 it makes its core (on the best
    // transform path) and logs so at DEBUG; without, it logs one ERROR line
    // and has no core, and its updates are dropped.
    NcDecoder();
    // Makes its core on the given transform path whatever the processor
    // (tests and benchmarks compare the paths).
    explicit NcDecoder(NcTransform::Path path);

    // The codec layer's entry: decodes the update `in` (payload of in.length
    // bytes, rectangle x, y, width, height) into the frame `out`. A frame
    // record whose length cannot hold its rows drops the update.
    void decode(const Imagery::Image& in, const Imagery::Image& out) override;

    // Decodes one update of length payload bytes into frame at rect. Never reads
    // outside the payload nor writes outside rect; a frame whose pixels are not
    // aligned 32-bit words fails the update. On failure writes one ERROR line,
    // keeps the pixels already written and returns false.
    bool decode(const uint8_t* payload, size_t length, const UpdateRect& rect,
                const PixelBufferView& frame);

    // The three streams of a payload, each limited to its padded area inside
    // the payload; false when the payload cannot hold its header or a length
    // is negative.
    struct Streams
    {
        NcBaseDecoder::Stream block;
        NcBaseDecoder::Stream coefficient;
        NcBaseDecoder::Stream run;
    };
    static bool locateStreams(const uint8_t* payload, size_t length, Streams& streams);

    // Bytes a stream of length bytes takes in the payload.
    static uint64_t paddedLength(int32_t length);

    // The core; only while hasCore().
    const NcBaseDecoder& core() const { return *m_base; }
    bool hasCore() const { return m_base != nullptr; }

private:
    void create(bool sse2, NcTransform::Path path);

    std::unique_ptr<NcBaseDecoder> m_base;
};

} // namespace ZyrCodec
