#pragma once

#include "NcBitReader.h"

#include <cstddef>
#include <cstdint>

namespace ZyrCodec {

// The NC decoding core: decodes one update from its three bit streams (block,
// run, coefficient) into 8x8 blocks of frame-buffer pixels, in place, and keeps
// the quantisation tables and the above context from update to update. The
// traversal, the palette blocks and the tables are here; the transform blocks
// are the kind's (NcBaseDecoderSse2, NcBaseDecoderMmx), which add no fields.
// One thread at a time (the image servant's decoding thread); it owns its
// tables and context and borrows the streams and pixels for one decode call.
// The object is built in the 16-byte aligned block its NcDecoder holds, which
// its vector scratch areas need.
class NcBaseDecoder
{
public:
    // Results of decode() and decode_planes().
    enum Result : int
    {
        Decoded = 1,
        Refused = -1,    // the stream's first bit is 1
        Malformed = -2,  // a code, count or index outside what the stream may hold
        TooLarge = -3,   // the header's size exceeds the area given
        Truncated = -4,  // a stream needs bits beyond its end
        OutOfMemory = -5 // the above context could not grow
    };

    // One plane of a planar 8-bit image for decode_planes(); the caller owns
    // the bytes: height rows of width samples, step bytes apart in a row,
    // rows stride bytes apart.
    struct plane_t
    {
        unsigned char* data;
        int width;
        int height;
        int step;
        int stride;
    };

    static constexpr int kCacheSize = 20;

    NcBaseDecoder();
    virtual ~NcBaseDecoder();
    NcBaseDecoder(const NcBaseDecoder&) = delete;
    NcBaseDecoder& operator=(const NcBaseDecoder&) = delete;

    // The still table for a plane (0 = Y) and a select bit; null in a kind
    // that has no transform code.
    virtual int* qtable(int plane, int select) = 0;
    // Decodes one plane's coefficients from the coefficient stream and
    // inverse-transforms them into out (64 samples, row-major), leaving the
    // coefficients zero; false on a malformed code.
    virtual bool dct_decode(short* out, int* table, short* dcPredictor) = 0;
    // Decodes one transform block and writes width x height pixels at dst,
    // rows pitch pixels apart; false on a malformed code.
    virtual bool dct_block(unsigned int* dst, int pitch, int width, int height) = 0;
    // Writes the block in the first plane scratch area as bytes.
    virtual void pblock(unsigned char* dst, int stride, int step, int width, int height) = 0;
    // Decodes a planar image (video tables; the stream's first byte is the
    // video quality) into count planes; length bytes of stream are read at
    // most. Not used by updates.
    virtual int decode_planes(plane_t* planes, int count, const unsigned char* stream,
                              int& length) = 0;

    // Decodes one update whose top-left pixel is dst, frame rows pitch pixels
    // apart, from the three streams (each of its length in bytes, read no
    // further). Nothing is written outside maxWidth x maxHeight pixels from
    // dst: a header naming a larger size is refused before any pixel is
    // written. Pixels written before a failure stay.
    int decode(unsigned int* dst, unsigned int pitch, const unsigned char* blockStream,
               int& blockLength, const unsigned char* coefficientStream, int& coefficientLength,
               const unsigned char* runStream, int& runLength, int maxWidth, int maxHeight);

    // Puts the colour cache and the coefficients to their start contents.
    void reset();
    // Builds the four still tables (the two video tables) for quality q.
    void dct_quality(int q);
    void dct_video_quality(int q);
    // Starts the coefficient reader on length bytes of stream and zeroes the
    // DC predictors.
    void dct_reset(const unsigned char* stream, int length);

protected:
    bool doblock(unsigned int* dst, int pitch, int width, int height, unsigned int* above,
                 unsigned int aboveLeft, unsigned int leftIsPalette, unsigned int* left);
    // Reads palette entry i into colour; false for a cache hit beyond the cache.
    bool cache_lru(int i, unsigned int& colour);
    unsigned int cache_lup(unsigned int predicted, int k);
    bool exhausted() const;

    NcBitReader blockReader;
    NcBitReader runReader;
    NcBitReader coefficientReader;
    int stillTables[4][64];
    int videoTables[2][64];
    unsigned int leftColumn[8];
    int quality;
    int videoQuality;
    unsigned int cache[kCacheSize];
    short dcPredictor[3];
    unsigned int* aboveRow;
    int aboveCapacity;
    alignas(16) unsigned int staging[64];
    alignas(16) short coefficients[64];
    alignas(16) short planes[3][64];

private:
    bool decodeBlocks(unsigned int* dst, int pitch, int width, int height);
};

} // namespace ZyrCodec
