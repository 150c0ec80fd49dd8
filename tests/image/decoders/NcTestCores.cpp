/*
 * Decodes NC transform blocks in scalar code with explicit 16-bit wrapping, and splits a payload
 * into the streams a core reads. dct_decode turns one plane's codes into dequantised coefficients
 * and hands them to inverse; dct_block does this for three planes and sends the samples through
 * convert, while decode_planes writes plane by plane through pblock. The readers, the coefficient
 * buffer and the colour planes' DC predictors carry over between calls, so blocks must be decoded
 * in stream order and the coefficient buffer must be zero between planes.
 */
#include "NcTestCores.h"

#include <algorithm>
#include <cstring>

namespace DecoderTests {

namespace {

const uint8_t kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

short s16(int v)
{
    return short(uint16_t(unsigned(v)));
}

// The shift keeps the upper half of the 32-bit product and rounds down, so -1 times a positive c
// gives -1, not 0.
short mulhi(short a, int c)
{
    return s16((int(a) * c) >> 16);
}

// Even inputs give b0, b2, b4, b6 and odd inputs the other four; the last step adds and subtracts
// them in mirrored pairs. Each sum is wrapped before it is shifted, because shifting an unwrapped
// sum would give a different result. With only d[0] set, all eight outputs equal d[0].
void butterfly(const short d[8], short o[8])
{
    const short a0 = s16(d[0] + d[4]);
    const short a4 = s16(d[0] - d[4]);
    const short a2 = s16((d[2] >> 1) - d[6]);
    const short a6 = s16(d[2] + (d[6] >> 1));
    const short b0 = s16(a0 + a6);
    const short b2 = s16(a4 + a2);
    const short b4 = s16(a4 - a2);
    const short b6 = s16(a0 - a6);
    const short a1 = s16(s16(s16(d[5] - d[3]) - d[7]) - (d[7] >> 1));
    const short a3 = s16(s16(s16(d[1] + d[7]) - d[3]) - (d[3] >> 1));
    const short a5 = s16(s16(s16(d[7] - d[1]) + d[5]) + (d[5] >> 1));
    const short a7 = s16(s16(s16(d[3] + d[5]) + d[1]) + (d[1] >> 1));
    const short b1 = s16(a1 + (a7 >> 2));
    const short b7 = s16(a7 - (a1 >> 2));
    const short b3 = s16(a3 + (a5 >> 2));
    const short b5 = s16((a3 >> 2) - a5);
    o[0] = s16(b0 + b7);
    o[1] = s16(b2 + b5);
    o[2] = s16(b4 + b3);
    o[3] = s16(b6 + b1);
    o[4] = s16(b6 - b1);
    o[5] = s16(b4 - b3);
    o[6] = s16(b2 - b5);
    o[7] = s16(b0 - b7);
}

unsigned int clampByte(short v)
{
    return v < 0 ? 0u : v > 255 ? 255u : unsigned(v);
}

int32_t wrapped(int64_t v)
{
    return int32_t(uint32_t(uint64_t(v)));
}

} // namespace

void PortableNcCore::inverse(const short* coefficients, short* samples)
{
    short columns[8][8];
    for (int lane = 0; lane < 8; ++lane) {
        short d[8];
        short o[8];
        for (int i = 0; i < 8; ++i) {
            d[i] = coefficients[8 * i + lane];
        }
        butterfly(d, o);
        for (int i = 0; i < 8; ++i) {
            columns[i][lane] = o[i];
        }
    }
    // The first pass leaves row i in columns[i], and this pass writes its result down column i of
    // the samples, so the passes also transpose: coefficient 1 varies from row to row, coefficient
    // 8 from column to column.
    for (int x = 0; x < 8; ++x) {
        short o[8];
        butterfly(columns[x], o);
        for (int k = 0; k < 8; ++k) {
            samples[8 * k + x] = o[k];
        }
    }
}

void PortableNcCore::convert(const short* y, const short* cb, const short* cr, unsigned int* dst,
                             size_t pitch)
{
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            const int i = 8 * row + col;
            // 4096 is 128 << 5, so three zero samples end as 128 in each colour byte. Factors
            // above 1 are split to fit 16-bit constants: r takes cr plus 26345/65536 of it, about
            // 1.402 in all.
            const short yb = s16(y[i] + 4096);
            const short b = s16(s16(s16(cb[i] * 2) + yb) - mulhi(cb[i], 14942));
            const short r = s16(s16(yb + cr[i]) + mulhi(cr[i], 26345));
            const short g = s16(s16(yb - mulhi(cb[i], 22553)) - s16(cr[i] - mulhi(cr[i], 18734)));
            dst[size_t(row) * pitch + size_t(col)] = clampByte(short(b >> 5)) |
                                                     clampByte(short(g >> 5)) << 8 |
                                                     clampByte(short(r >> 5)) << 16;
        }
    }
}

int* PortableNcCore::qtable(int plane, int select)
{
    return stillTables[(select != 0 ? 2 : 0) + (plane != 0 ? 1 : 0)];
}

bool PortableNcCore::dct_decode(short* out, int* table, short* predictor)
{
    ZyrCodec::NcBitReader& in = coefficientReader;
    uint32_t n = 0;
    bool ok = in.orderK(1, n) && n <= 64;
    unsigned adapt = 0;
    // Until a nonzero magnitude has been read, codes hold the magnitude minus 1, because a leading
    // zero would only mean a smaller n. Positions run from n - 1 down to 1; the DC difference
    // follows.
    uint32_t first = 1;
    for (uint32_t s = n; ok && s-- > 1;) {
        uint32_t v = 0;
        ok = in.orderK(adapt, v);
        const uint32_t m = v + first;
        if (!ok || m == 0) {
            adapt >>= 1;
            continue;
        }
        const int p = kZigZag[s];
        const int64_t q = table[p];
        // The step is 16.16 fixed point. With q = 2702859 and m = 2 the sum is 5405718 + 337857 =
        // 5743575, and the upper half is 87.
        int32_t value = wrapped(q * int64_t(m) + (q >> (m > 2 ? 2 : 3)));
        if (in.bit()) {
            value = wrapped(-int64_t(value));
        }
        coefficients[p] = short(value >> 16);
        unsigned log2m = 0;
        while ((m >> (log2m + 1)) != 0) {
            ++log2m;
        }
        // The next code's order is the rounded-up mean of the old order and log2 of m: m = 4 after
        // order 0 gives (2 + 0 + 1) >> 1 = 1.
        adapt = (log2m + adapt + 1) >> 1;
        first = 0;
    }
    int64_t d = 0;
    if (ok && n >= 1) {
        uint32_t v = 0;
        ok = in.orderK(adapt, v);
        d = int64_t(v) + first;
        if (ok && d != 0 && in.bit()) {
            d = -d;
        }
    }
    // With n = 0 no DC is read, and the block is flat at the old predictor. On failure the
    // predictor and out stay as they were.
    if (ok) {
        *predictor = s16(int(*predictor + d));
        coefficients[0] = short(wrapped(int64_t(*predictor) * table[0]) >> 16);
        inverse(coefficients, out);
    }
    // Only nonzero coefficients are stored above, so leftovers would leak into the next plane; the
    // failure path clears them too.
    std::memset(coefficients, 0, sizeof coefficients);
    return ok;
}

bool PortableNcCore::dct_block(unsigned int* dst, int pitch, int width, int height)
{
    const int select = int(blockReader.bit());
    for (int i = 0; i < 3; ++i) {
        if (!dct_decode(planes[i], qtable(i, select), &dcPredictor[i])) {
            return false;
        }
    }
    convert(planes[0], planes[1], planes[2], staging, 8);
    for (int k = 0; k < height; ++k) {
        std::memcpy(dst + size_t(k) * size_t(pitch), staging + 8 * k, size_t(width) * 4);
    }
    return true;
}

void PortableNcCore::pblock(unsigned char* dst, int stride, int step, int width, int height)
{
    for (int k = 0; k < height; ++k) {
        for (int c = 0; c < width; ++c) {
            dst[ptrdiff_t(k) * stride + ptrdiff_t(c) * step] =
                static_cast<unsigned char>(std::clamp((planes[0][8 * k + c] >> 3) + 128, 0, 255));
        }
    }
}

int PortableNcCore::decode_planes(plane_t* planes_, int count, const unsigned char* stream,
                                  int& length)
{
    if (stream == nullptr || length < 1) {
        return Truncated;
    }
    dct_reset(stream + 1, length - 1);
    if (stream[0] != videoQuality) {
        dct_video_quality(stream[0]);
    }
    for (int i = 0; i < count; ++i) {
        // Prediction restarts at zero for each plane, then runs through its blocks row by row.
        short predictor = 0;
        for (int y = 0; y < planes_[i].height; y += 8) {
            for (int x = 0; x < planes_[i].width; x += 8) {
                if (!dct_decode(planes[0], videoTables[i == 0 ? 0 : 1], &predictor) ||
                    coefficientReader.exhausted()) {
                    return Malformed;
                }
                pblock(planes_[i].data + ptrdiff_t(y) * planes_[i].stride +
                           ptrdiff_t(x) * planes_[i].step,
                       planes_[i].stride, planes_[i].step, std::min(8, planes_[i].width - x),
                       std::min(8, planes_[i].height - y));
            }
        }
    }
    return Decoded;
}

int decodePayload(ZyrCodec::NcBaseDecoder& core, const uint8_t* payload, size_t size,
                  unsigned int* dst, unsigned int pitch, int width, int height)
{
    if (payload == nullptr || size < 16) {
        return ZyrCodec::NcBaseDecoder::Malformed;
    }
    auto le32 = [payload](size_t at) {
        return int32_t(uint32_t(payload[at]) | uint32_t(payload[at + 1]) << 8 |
                       uint32_t(payload[at + 2]) << 16 | uint32_t(payload[at + 3]) << 24);
    };
    const int32_t lengths[3] = {le32(4), le32(0), le32(8)}; // coefficient, block, run
    const uint8_t* starts[3] = {};
    int sizes[3] = {};
    uint64_t offset = 16;
    for (int i = 0; i < 3; ++i) {
        if (lengths[i] < 0) {
            return ZyrCodec::NcBaseDecoder::Malformed;
        }
        // The padding adds 4 to 7 bytes: length 4 takes 8, length 5 takes 12. A stream that would
        // start at or past the payload's end keeps a null start and size 0.
        const uint64_t padded = (uint64_t(lengths[i]) + 7) / 4 * 4;
        if (offset < size) {
            starts[i] = payload + offset;
            sizes[i] = int(std::min<uint64_t>(padded, size - offset));
        }
        offset += padded;
    }
    return core.decode(dst, pitch, starts[1], sizes[1], starts[0], sizes[0], starts[2], sizes[2],
                       width, height);
}

} // namespace DecoderTests
