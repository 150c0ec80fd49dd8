#pragma once

#include "NcBitReader.h"
#include "NcQuantiser.h"
#include "NcTransform.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZyrCodec {

// The NC decoding core: decodes one update from its three bit streams (block,
// run, coefficient) into 8x8 blocks of frame-buffer pixels, in place. Keeps
// the quantisation tables and the above context from update to update.
// One thread at a time (the image servant's decoding thread); it owns its
// tables and context and borrows the streams and pixels for one decode call.
class NcBaseDecoder final
{
public:
    // Results of decode().
    enum Result : int
    {
        Decoded = 1,
        Refused = -1,   // the stream's first bit is 1
        Malformed = -2, // a code, count or index outside what the stream may hold
        TooLarge = -3,  // the header's size exceeds the area given
        Truncated = -4, // a stream needs bits beyond its end
    };

    // One stream: its first byte and how many bytes of it may be read.
    struct Stream
    {
        const uint8_t* data = nullptr;
        size_t length = 0;
    };

    // One plane of a planar 8-bit image for decode_planes(); the caller owns
    // the bytes: height rows of width samples, step bytes apart in a row,
    // rows stride bytes apart.
    struct plane_t
    {
        uint8_t* data = nullptr;
        int width = 0;
        int height = 0;
        int step = 0;
        int stride = 0;
    };

    static constexpr int kCacheSize = 20;

    explicit NcBaseDecoder(NcTransform::Path path = NcTransform::bestPath());
    NcBaseDecoder(const NcBaseDecoder&) = delete;
    NcBaseDecoder& operator=(const NcBaseDecoder&) = delete;

    // Decodes one update whose top-left pixel is dst, frame rows pitch pixels
    // apart. Nothing is written outside maxWidth x maxHeight pixels from dst;
    // a header naming a larger size is refused before any pixel is written.
    // Pixels written before a failure stay.
    Result decode(uint32_t* dst, size_t pitch, int maxWidth, int maxHeight, Stream block,
                  Stream coefficient, Stream run);

    // Decodes a planar image (video tables; the stream's first byte is the
    // video quality) into count planes. Not used by updates.
    Result decode_planes(plane_t* planes, int count, Stream stream);
    // Starts the coefficient reader on stream and zeroes the DC predictors.
    void dct_reset(Stream stream);

    // Puts the colour cache and the coefficients to their start contents.
    void reset();

    // Decodes one plane's coefficients from the coefficient stream into
    // coefficients() (without the inverse transform); false on a malformed code.
    bool decodeCoefficients(const int32_t* table, int16_t& predictor);

    // Starts the coefficient reader alone (for decodeCoefficients in tests).
    void startCoefficients(Stream coefficient);

    NcTransform::Path path() const { return m_path; }
    int quality() const { return m_quality; }
    int videoQuality() const { return m_videoQuality; }
    const int32_t* stillTable(int i) const { return m_stillTables[i]; }
    const int32_t* videoTable(int i) const { return m_videoTables[i]; }
    const uint32_t* cache() const { return m_cache; }
    const int16_t* coefficients() const { return m_coefficients; }
    // Number of times the still tables were built (construction counts once).
    int stillTableBuilds() const { return m_stillTableBuilds; }

    void dct_quality(int q);
    void dct_video_quality(int q);
    // Still table for a plane (0 = Y) and a select bit.
    const int32_t* qtable(int plane, int select) const;

private:
    bool decodeBlocks(uint32_t* dst, size_t pitch, int width, int height);
    bool dct_block(uint32_t* dst, size_t pitch, int width, int height);
    bool dct_decode(int16_t* out, const int32_t* table, int16_t& predictor);
    bool doblock(uint32_t* dst, size_t pitch, int width, int height, uint32_t* above,
                 uint32_t aboveLeft, bool leftIsPalette);
    bool cache_lru(NcBitReader& in, int i, uint32_t& colour);
    uint32_t cache_lup(NcBitReader& in, uint32_t predicted, int k);
    bool exhausted() const;
    // Writes the block in the first plane scratch area as bytes.
    void pblock(uint8_t* dst, int stride, int step, int width, int height) const;

    NcBitReader m_blockReader;
    NcBitReader m_runReader;
    NcBitReader m_coefficientReader;
    NcTransform::Path m_path;
    alignas(16) int32_t m_stillTables[4][64];
    alignas(16) int32_t m_videoTables[2][64];
    uint32_t m_leftColumn[8] = {};
    int m_quality = 0;
    int m_videoQuality = 0;
    uint32_t m_cache[kCacheSize] = {};
    int16_t m_dcPredictor[3] = {};
    std::vector<uint32_t> m_aboveRow;
    alignas(16) uint32_t m_staging[64];
    alignas(16) int16_t m_coefficients[64];
    alignas(16) int16_t m_planes[3][64];
    int m_stillTableBuilds = 0;
};

} // namespace ZyrCodec
