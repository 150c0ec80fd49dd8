#pragma once

#include "IDecoder.h"
#include "VORTA_Decoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ZyrCodec {

// The decoder of image codec 1 (Ostrel2): points a Vorta core at the update
// rectangle inside the frame buffer and has it decode the update's stream in
// place. After any stream error it logs one line and replaces the core, so
// only that update fails. Called by the codec layer on the image servant's
// thread, one update at a time; owns its core and its row pointers.
class VortaDecoder final : public IDecoder
{
public:
    static constexpr uint32_t kStartQuality = 70;

    VortaDecoder();

    // Decodes the update `in` (payload of in->length bytes, rectangle x, y,
    // width, height) into the frame `out`, in place. Never reads outside the
    // payload nor writes outside the rectangle.
    void decode(std::shared_ptr<Imagery::Image> in, std::shared_ptr<Imagery::Image> out) override;
    // The codec's quality comes with each stream: both do nothing.
    virtual void setQualityFactor() {}
    virtual void getQualityFactor() {}
    // Makes room for the row pointers of an output image height rows high.
    virtual void init(int width, int height);

    // Copies h rows of w pixels, row i from rows[i], into dst (dstBytes long),
    // an image as wide as the last decode's frame, at pixel (x, y + i). Not used
    // by decoding. Refuses (ERROR line, false, nothing written) a negative value,
    // a rectangle wider than that image or not inside dstBytes, and a missing
    // row; true when copied (also for nothing to copy).
    bool writeImageLines(int x, int y, int w, int h, const uint32_t* const* rows, uint8_t* dst,
                         size_t dstBytes) const;

    // Frees the row pointers; the next decode makes them again, whatever its
    // frame size.
    void deleteCodecBuffer();

private:
    void replaceCore();

    std::unique_ptr<VORTA_Decoder> core;
    std::vector<uint32_t*> rowPointers;
    int width = 0;
    int height = 0;
};

} // namespace ZyrCodec
