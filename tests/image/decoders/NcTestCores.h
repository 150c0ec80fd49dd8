#pragma once

#include "NcBaseDecoderSse2.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DecoderTests {

// The SSE2 core with its state open to the tests: the fields a test reads, and
// the start of the block stream, which dct_block reads from.
class OpenNcCore final : public ZyrCodec::NcBaseDecoderSse2
{
public:
    using NcBaseDecoder::cache;
    using NcBaseDecoder::quality;

    void startBlockStream(const std::vector<uint8_t>& bytes)
    {
        blockReader.start(bytes.data(), bytes.size());
    }
};

// A kind of NC core written for the tests alone, straight from the codec's
// description in plain C++ (no vectors): the reference the SSE2 kind must
// match pixel for pixel.
class PortableNcCore final : public ZyrCodec::NcBaseDecoder
{
public:
    int* qtable(int plane, int select) override;
    bool dct_decode(short* out, int* table, short* predictor) override;
    bool dct_block(unsigned int* dst, int pitch, int width, int height) override;
    void pblock(unsigned char* dst, int stride, int step, int width, int height) override;
    int decode_planes(plane_t* planes, int count, const unsigned char* stream,
                      int& length) override;

    void startBlockStream(const std::vector<uint8_t>& bytes)
    {
        blockReader.start(bytes.data(), bytes.size());
    }

    // The two passes of the one-dimensional inverse transform with wrapping
    // 16-bit arithmetic; coefficients in natural order, samples row-major.
    static void inverse(const short* coefficients, short* samples);
    // Three planes (64 samples each, row-major) into 8 rows of 8 pixels.
    static void convert(const short* y, const short* cb, const short* cr, unsigned int* dst,
                        size_t pitch);
};

// An NC payload of size bytes straight through a core, as the codec's decoder
// hands it on: the three streams where the payload places them (coefficients
// first, each padded to a multiple of 4 plus 4), each cut at the payload's
// end; the update's top-left pixel at dst, rows pitch pixels apart, at most
// width x height pixels written. The core's result, or -2 for a payload
// shorter than its header or with a negative length.
int decodePayload(ZyrCodec::NcBaseDecoder& core, const uint8_t* payload, size_t size,
                  unsigned int* dst, unsigned int pitch, int width, int height);

} // namespace DecoderTests
