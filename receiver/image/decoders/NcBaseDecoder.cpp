/*
 * Decodes an update from three bit streams: the run stream tells which 8x8 blocks are coded, the
 * block stream carries the header and the palette blocks, and the third is for coefficients.
 * decode starts the readers, clears the state of the last update, checks the header and hands over
 * to decodeBlocks, which passes each coded block to doblock or dct_block. Palette blocks predict
 * pixels from aboveRow and leftColumn and take other colours from a cache kept in order of recent
 * use, so blocks must be decoded strictly in stream order.
 */
#include "NcBaseDecoder.h"

#include "NcQuantiser.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace ZyrCodec {

namespace {

constexpr int kInitialAboveCapacity = 1288;
constexpr int kStartQuality = 65;

} // namespace

// Builds both table sets up front, so that quality already matches the still tables when decode
// compares it with a header.
NcBaseDecoder::NcBaseDecoder()
{
    std::memset(staging, 0, sizeof staging);
    std::memset(planes, 0, sizeof planes);
    std::fill(std::begin(leftColumn), std::end(leftColumn), 0u);
    std::fill(std::begin(dcPredictor), std::end(dcPredictor), short(0));
    // Without memory the above context stays empty; the first update then
    // makes it (or fails alone).
    aboveRow = new (std::nothrow) unsigned int[kInitialAboveCapacity];
    aboveCapacity = aboveRow ? kInitialAboveCapacity : 0;
    dct_quality(kStartQuality);
    dct_video_quality(kStartQuality);
    reset();
}

NcBaseDecoder::~NcBaseDecoder()
{
    delete[] aboveRow;
}

void NcBaseDecoder::dct_quality(int q)
{
    NcQuantiser::buildStill(q, stillTables);
    quality = q;
}

void NcBaseDecoder::dct_video_quality(int q)
{
    NcQuantiser::buildVideo(q, videoTables);
    videoQuality = q;
}

// Even cache entries become black, odd ones white. decode calls this for each update, so no colour
// carries over from the one before.
void NcBaseDecoder::reset()
{
    for (int i = 0; i < kCacheSize; ++i) {
        cache[i] = (i & 1) ? 0xFFFFFFu : 0x000000u;
    }
    std::memset(coefficients, 0, sizeof coefficients);
}

// Restarts only the coefficient stream and the DC predictors; the cache, the context and the other
// two readers keep their state. A negative length counts as empty.
void NcBaseDecoder::dct_reset(const unsigned char* stream, int length)
{
    coefficientReader.start(stream, size_t(std::max(length, 0)));
    std::fill(std::begin(dcPredictor), std::end(dcPredictor), short(0));
}

bool NcBaseDecoder::exhausted() const
{
    return blockReader.exhausted() || runReader.exhausted() || coefficientReader.exhausted();
}

int NcBaseDecoder::decode(unsigned int* dst, unsigned int pitch, const unsigned char* blockStream,
                          int& blockLength, const unsigned char* coefficientStream,
                          int& coefficientLength, const unsigned char* runStream, int& runLength,
                          int maxWidth, int maxHeight)
{
    blockReader.start(blockStream, size_t(std::max(blockLength, 0)));
    coefficientReader.start(coefficientStream, size_t(std::max(coefficientLength, 0)));
    runReader.start(runStream, size_t(std::max(runLength, 0)));
    std::fill(std::begin(dcPredictor), std::end(dcPredictor), short(0));
    reset();

    if (blockReader.bit() != 0) {
        return Refused;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t q = 0;
    if (!blockReader.orderK(8, width) || !blockReader.orderK(8, height) ||
        !blockReader.orderK(8, q)) {
        return Malformed;
    }
    if (width > uint32_t(std::max(maxWidth, 0)) || height > uint32_t(std::max(maxHeight, 0))) {
        return TooLarge;
    }
    // Keeps the casts to int below in range.
    if (q > uint32_t(INT32_MAX)) {
        return Malformed;
    }
    if (int(q) != quality) {
        dct_quality(int(q));
    }
    // Entry 0 is the corner left of the image and column x sits at x + 1, so width + 1 entries are
    // in use. After a failed allocation the capacity is 0, which makes the next update try again.
    if (aboveCapacity < int(width) + 4) {
        delete[] aboveRow;
        aboveCapacity = int(width) + 4;
        aboveRow = new (std::nothrow) unsigned int[size_t(aboveCapacity)];
        if (!aboveRow) {
            aboveCapacity = 0;
            return OutOfMemory;
        }
    }
    std::fill(aboveRow, aboveRow + width + 1, 0u);
    // On failure the blocks decoded so far stay in dst.
    if (!decodeBlocks(dst, int(pitch), int(width), int(height))) {
        return exhausted() ? Truncated : Malformed;
    }
    if (exhausted()) {
        return Truncated;
    }
    return Decoded;
}

// Walks the 8x8 blocks in bands from the top, each band from the left.
bool NcBaseDecoder::decodeBlocks(unsigned int* dst, int pitch, int width, int height)
{
    if (width == 0 || height == 0) {
        return true; // no block: the run stream is not needed
    }
    unsigned int* above = aboveRow;
    uint32_t run = 0;
    if (!runReader.orderK(0, run)) {
        return false;
    }
    bool coded = false;
    for (int y = 0; y < height; y += 8) {
        const int bh = std::min(8, height - y);
        // Column 0 has no left neighbour, so the first pixel above stands in for its corner.
        above[0] = above[1];
        unsigned int aboveLeft = above[1];
        bool leftIsPalette = false;
        for (int x = 0; x < width; x += 8) {
            const int bw = std::min(8, width - x);
            // Read before the block overwrites its part of the row: the old pixel above this
            // block's last column is the above-left corner of the next block.
            const unsigned int savedCorner = above[x + bw];
            // Runs alternate between skipped and coded blocks, starting with skipped, and continue
            // across bands. The block that flips the state belongs to the new run, so later runs
            // cover one block more than their number: 2, 0, 3 means two skipped, one coded, four
            // skipped.
            if (run == 0) {
                coded = !coded;
                if (!runReader.orderK(0, run)) {
                    return false;
                }
            } else {
                --run;
            }
            unsigned int* blockPixels = dst + size_t(y) * size_t(pitch) + size_t(x);
            // The type bit is there for coded blocks only: 0 is a palette block, 1 a DCT block.
            // Skipped blocks leave dst untouched.
            if (coded && blockReader.bit() == 0) {
                if (!doblock(blockPixels, pitch, bw, bh, above + x + 1, aboveLeft, leftIsPalette,
                             leftColumn)) {
                    return false;
                }
                leftIsPalette = true;
            } else {
                if (coded && !dct_block(blockPixels, pitch, bw, bh)) {
                    return false;
                }
                // No palette pixels to predict from here, so the context entry left of the block
                // is repeated across its width.
                std::fill(above + x + 1, above + x + 1 + bw, above[x]);
                leftIsPalette = false;
            }
            aboveLeft = savedCorner;
            if (exhausted()) {
                return false;
            }
        }
    }
    return true;
}

// Predicts each pixel as its left neighbour, or as the pixel above when that differs from the one
// above-left. Counts in the stream say how many pixels keep their prediction before one takes a
// colour from the cache. On return, above holds the block's bottom row and left its right column,
// ready for the next blocks.
bool NcBaseDecoder::doblock(unsigned int* dst, int pitch, int width, int height,
                            unsigned int* above, unsigned int aboveLeft, unsigned int leftIsPalette,
                            unsigned int* left)
{
    NcBitReader& in = blockReader;
    uint32_t m = 0;
    if (!in.orderK(0, m)) {
        return false;
    }
    unsigned int prevAbove = aboveLeft;
    if (!leftIsPalette) {
        std::fill(left, left + 8, cache[0]);
    }
    int k = 0;
    // With m = 0 the countdown covers the whole block, so every pixel is predicted and the cache
    // is not consulted. Otherwise m - 1 pixels are predicted first: m = 3 makes the third pixel
    // the first explicit one.
    int64_t countdown = int64_t(width) * height;
    if (m != 0) {
        countdown = int64_t(m) - 1;
        k = 1;
        while (in.bit() == 1) {
            if (++k > kCacheSize) {
                return false;
            }
        }
        unsigned int colour = 0;
        // Two colours have a short form: a 1 bit reuses the two front entries, and the bit after
        // it tells whether to swap them.
        if (k == 2 && in.bit() == 1) {
            if (in.bit() == 1) {
                std::swap(cache[0], cache[1]);
            }
        } else {
            for (int i = 0; i < k; ++i) {
                if (!cache_lru(i, colour)) {
                    return false;
                }
            }
        }
    }
    for (int j = 0; j < height; ++j) {
        unsigned int cur = left[j];
        unsigned int* row = dst + size_t(j) * size_t(pitch);
        for (int c = 0; c < width; ++c) {
            const unsigned int a = above[c];
            if (a != prevAbove) {
                cur = a;
            }
            if (countdown <= 0) {
                cur = cache_lup(cur, k);
                uint32_t next = 0;
                if (!in.orderK(0, next)) {
                    return false;
                }
                // 0 makes the next pixel explicit too. The count is read even after the block's
                // last pixel, so it must be consumed there as well.
                countdown = next;
            } else {
                --countdown;
            }
            prevAbove = a;
            above[c] = cur;
            row[c] = cur;
        }
        // The old left pixel of this row is the above-left corner of the next row; save it before
        // it is overwritten.
        prevAbove = left[j];
        left[j] = cur;
    }
    return true;
}

// Puts a colour at entry i, either new from 24 bits or moved up from entry i + j, and shifts the
// entries between down by one. With i = 1 and j = 2, entry 3 moves to 1 while 1 and 2 move to 2
// and 3. A new colour pushes out entry 16.
bool NcBaseDecoder::cache_lru(int i, unsigned int& colour)
{
    NcBitReader& in = blockReader;
    if (in.bit() == 0) {
        colour = in.getBits(24);
        for (int p = 16; p > i; --p) {
            cache[p] = cache[p - 1];
        }
        cache[i] = colour;
        return true;
    }
    uint32_t j = 0;
    if (!in.orderK(1, j) || j >= uint32_t(kCacheSize - i)) {
        return false;
    }
    const int p = i + int(j);
    colour = cache[p];
    for (int q = p; q > i; --q) {
        cache[q] = cache[q - 1];
    }
    cache[i] = colour;
    return true;
}

// An explicit pixel differs from its prediction, so with two or three colours the predicted one is
// ruled out and the choice costs one bit less. With k = 3 and the prediction equal to c1, bit 1
// gives c0 and bit 0 gives c2. A prediction outside the palette needs the full index.
unsigned int NcBaseDecoder::cache_lup(unsigned int predicted, int k)
{
    NcBitReader& in = blockReader;
    const unsigned int c0 = cache[0];
    const unsigned int c1 = cache[1];
    const unsigned int c2 = cache[2];
    switch (k) {
    case 1:
        return c0;
    case 2:
        if (c0 == predicted) {
            return c1;
        }
        if (c1 == predicted) {
            return c0;
        }
        return cache[in.bit()];
    case 3:
        if (predicted == c0) {
            return in.bit() ? c1 : c2;
        }
        if (predicted == c1) {
            return in.bit() ? c0 : c2;
        }
        if (predicted == c2) {
            return in.bit() ? c0 : c1;
        }
        return cache[in.getBits(2)];
    // From four colours on, the index is sent whole, whatever the prediction; three bits reach
    // entries 0 to 7 only.
    case 4:
        return cache[in.getBits(2)];
    default:
        return cache[in.getBits(3)];
    }
}

} // namespace ZyrCodec
