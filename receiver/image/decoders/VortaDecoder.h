#pragma once

#include "IDecoder.h"
#include "UpdateRect.h"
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

    // The codec layer's entry: decodes the update `in` (payload of in.length
    // bytes, rectangle x, y, width, height) into the frame `out`. A frame
    // record whose length cannot hold its rows drops the update.
    void decode(const Imagery::Image& in, const Imagery::Image& out) override;

    // Decodes one update of length payload bytes into frame at rect. Never
    // reads outside the payload nor writes outside rect. Returns the core's
    // status (0 when decoded); a rectangle outside the frame, or a frame whose
    // pixels are not aligned 32-bit words, is status 3.
    uint32_t decode(const uint8_t* payload, size_t length, const UpdateRect& rect,
                    const PixelBufferView& frame);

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

    const VORTA_Decoder& core() const { return *m_core; }

private:
    void replaceCore();

    std::unique_ptr<VORTA_Decoder> m_core;
    std::vector<uint32_t*> m_rowPointers;
    int m_width = 0;
    int m_height = 0;
};

} // namespace ZyrCodec
