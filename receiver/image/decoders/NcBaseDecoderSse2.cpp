/*
 * Turns coefficient codes into samples and pixels: for one plane, readPlane() reads codes and
 * dequantises them into the coefficients, and inverseTransform() turns those into 64 samples.
 * dct_block() does this for three planes, then convertToPixels() writes 32-bit pixels;
 * decode_planes() does it block by block for each plane, and pblock() writes bytes. The
 * coefficients array is shared scratch that must be zero before each plane, and dct_decode()
 * restores that on success and failure alike. DC predictors carry over from block to block, so
 * blocks must be decoded in stream order.
 */
#include "NcBaseDecoderSse2.h"

#include "WrapArithmetic.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ZyrCodec {

namespace {

#if defined(__SSE2__)

// Natural index of each scan position (zig-zag order).
const uint8_t disorder_[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The offset of planar samples.
constexpr int biasData = 128;

// The value must not be 0, for which __builtin_clz has no defined result; readPlane() deals with m
// == 0 before it calls this. For 5 there are 29 leading zeros, so the result is 2.
int floorLog2(uint32_t v)
{
    return 31 - __builtin_clz(v);
}

// One plane's coefficients into coefficients (natural order); false on a
// malformed code (a count above 64, a code longer than the window).
bool readPlane(NcBitReader& in, const int* table, short& predictor, short* coefficients)
{
    uint32_t n = 0;
    // The count covers scan positions from 0, the DC included. A count of 0 is valid: no
    // coefficient follows and the DC repeats the predictor.
    if (!in.orderK(1, n) || n > 64) {
        return false;
    }
    unsigned adapt = 0;
    // The first coefficient coded is the last one in scan order, which cannot be zero or the count
    // would be smaller. So it is sent less one, and this adds the one back until a nonzero value
    // has been read.
    uint32_t first = 1;
    // Runs from the highest scan position down to 1, leaving the DC for later. The test of n keeps
    // out the wrapped value of n - 1 when n is 0.
    for (uint32_t s = n - 1; n > 0 && s >= 1; --s) {
        uint32_t v = 0;
        if (!in.orderK(adapt, v)) {
            return false;
        }
        const uint32_t m = v + first;
        if (m == 0) {
            // Zeros carry no sign bit and halve the code order, so that a run of small values gets
            // short codes.
            adapt >>= 1;
            continue;
        }
        const int p = disorder_[s];
        const int32_t q = table[p];
        // Table entries have 16 fractional bits. A part of the step is added to the magnitude
        // before the sign is applied: an eighth for m of 1 or 2, a quarter above. With q = 131072
        // (a step of 2), m = 1 gives 147456, or 2.25, and m = 3 gives 425984, or 6.5.
        int32_t value = Wrap32::add(Wrap32::mul(q, int32_t(m)), q >> (m > 2 ? 2 : 3));
        if (in.bit()) {
            value = Wrap32::neg(value);
        }
        // The shift rounds down, not towards zero: 147456 becomes 2 but -147456 becomes -3.
        coefficients[p] = short(value >> 16);
        // The next order is the mean of the old one and the magnitude's logarithm, rounded up: m =
        // 5 at order 0 gives (2 + 0 + 1) >> 1 = 1.
        adapt = (unsigned(floorLog2(m)) + adapt + 1) >> 1;
        first = 0;
    }
    uint32_t d = 0;
    if (n >= 1) {
        uint32_t v = 0;
        if (!in.orderK(adapt, v)) {
            return false;
        }
        // If the DC is the only value coded (n = 1), first is still 1 here, so the difference is
        // at least 1 in size; a zero difference is then sent as n = 0.
        d = v + first;
        if (d != 0 && in.bit()) {
            d = 0u - d;
        }
    }
    // The sum wraps at 16 bits, with a negative difference in two's complement. The predictor
    // changes only here, after the last read that can fail, and holds the level before
    // dequantisation.
    predictor = short(uint16_t(uint32_t(uint16_t(predictor)) + d));
    coefficients[0] = short(Wrap32::mul(predictor, table[0]) >> 16);
    return true;
}

// Colour constants, each as eight equal 16-bit lanes (constant data, there
// before any decoder runs): the offset 128 in five fractional bits and the
// fractions 0.228, 0.286, 0.344 and 0.402 in units of 1/65536.
alignas(16) const int16_t ibias_128[8] = {4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096};
// As _mm_mulhi_epi16 takes signed lanes, a factor must stay below 0.5 to fit. convertToPixels()
// therefore builds larger factors from whole multiples: 1.772 is 2 - 0.228, 1.402 is 1 + 0.402,
// and 0.714 is 1 - 0.286.
alignas(16) const int16_t c_228[8] = {14942, 14942, 14942, 14942, 14942, 14942, 14942, 14942};
alignas(16) const int16_t c_286[8] = {18734, 18734, 18734, 18734, 18734, 18734, 18734, 18734};
alignas(16) const int16_t c_344[8] = {22553, 22553, 22553, 22553, 22553, 22553, 22553, 22553};
alignas(16) const int16_t c_402[8] = {26345, 26345, 26345, 26345, 26345, 26345, 26345, 26345};

// The one-dimensional inverse transform on eight vectors of eight 16-bit
// lanes, in place: every lane is one column (or, after the transpose, one row).
struct matrixSse2 final
{
    static void nidct(__m128i d[8])
    {
        // The a and b values with even numbers come from the even inputs, the odd ones from the
        // odd inputs, and the last eight lines join them. Only adds and shifts are used, so lanes
        // wrap at 16 bits and the shifts round down. With only d[0] set, all eight outputs equal
        // it.
        const __m128i a0 = _mm_add_epi16(d[0], d[4]);
        const __m128i a4 = _mm_sub_epi16(d[0], d[4]);
        const __m128i a2 = _mm_sub_epi16(_mm_srai_epi16(d[2], 1), d[6]);
        const __m128i a6 = _mm_add_epi16(d[2], _mm_srai_epi16(d[6], 1));
        const __m128i b0 = _mm_add_epi16(a0, a6);
        const __m128i b2 = _mm_add_epi16(a4, a2);
        const __m128i b4 = _mm_sub_epi16(a4, a2);
        const __m128i b6 = _mm_sub_epi16(a0, a6);
        const __m128i a1 =
            _mm_sub_epi16(_mm_sub_epi16(_mm_sub_epi16(d[5], d[3]), d[7]), _mm_srai_epi16(d[7], 1));
        const __m128i a3 =
            _mm_sub_epi16(_mm_sub_epi16(_mm_add_epi16(d[1], d[7]), d[3]), _mm_srai_epi16(d[3], 1));
        const __m128i a5 =
            _mm_add_epi16(_mm_add_epi16(_mm_sub_epi16(d[7], d[1]), d[5]), _mm_srai_epi16(d[5], 1));
        const __m128i a7 =
            _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(d[3], d[5]), d[1]), _mm_srai_epi16(d[1], 1));
        const __m128i b1 = _mm_add_epi16(a1, _mm_srai_epi16(a7, 2));
        const __m128i b7 = _mm_sub_epi16(a7, _mm_srai_epi16(a1, 2));
        const __m128i b3 = _mm_add_epi16(a3, _mm_srai_epi16(a5, 2));
        const __m128i b5 = _mm_sub_epi16(_mm_srai_epi16(a3, 2), a5);
        d[0] = _mm_add_epi16(b0, b7);
        d[1] = _mm_add_epi16(b2, b5);
        d[2] = _mm_add_epi16(b4, b3);
        d[3] = _mm_add_epi16(b6, b1);
        d[4] = _mm_sub_epi16(b6, b1);
        d[5] = _mm_sub_epi16(b4, b3);
        d[6] = _mm_sub_epi16(b2, b5);
        d[7] = _mm_sub_epi16(b0, b7);
    }
};

// Transposes an 8x8 matrix of 16-bit lanes: out[c] lane x = in[x] lane c.
inline void transpose(const __m128i in[8], __m128i out[8])
{
    // Interleaves lanes of 16, then 32, then 64 bits: t0 pairs rows 0 and 1, u0 holds lane 0 and
    // then lane 1 of rows 0 to 3, and out[0] gets lane 0 of all eight rows.
    const __m128i t0 = _mm_unpacklo_epi16(in[0], in[1]);
    const __m128i t1 = _mm_unpackhi_epi16(in[0], in[1]);
    const __m128i t2 = _mm_unpacklo_epi16(in[2], in[3]);
    const __m128i t3 = _mm_unpackhi_epi16(in[2], in[3]);
    const __m128i t4 = _mm_unpacklo_epi16(in[4], in[5]);
    const __m128i t5 = _mm_unpackhi_epi16(in[4], in[5]);
    const __m128i t6 = _mm_unpacklo_epi16(in[6], in[7]);
    const __m128i t7 = _mm_unpackhi_epi16(in[6], in[7]);
    const __m128i u0 = _mm_unpacklo_epi32(t0, t2);
    const __m128i u1 = _mm_unpackhi_epi32(t0, t2);
    const __m128i u2 = _mm_unpacklo_epi32(t1, t3);
    const __m128i u3 = _mm_unpackhi_epi32(t1, t3);
    const __m128i u4 = _mm_unpacklo_epi32(t4, t6);
    const __m128i u5 = _mm_unpackhi_epi32(t4, t6);
    const __m128i u6 = _mm_unpacklo_epi32(t5, t7);
    const __m128i u7 = _mm_unpackhi_epi32(t5, t7);
    out[0] = _mm_unpacklo_epi64(u0, u4);
    out[1] = _mm_unpackhi_epi64(u0, u4);
    out[2] = _mm_unpacklo_epi64(u1, u5);
    out[3] = _mm_unpackhi_epi64(u1, u5);
    out[4] = _mm_unpacklo_epi64(u2, u6);
    out[5] = _mm_unpackhi_epi64(u2, u6);
    out[6] = _mm_unpacklo_epi64(u3, u7);
    out[7] = _mm_unpackhi_epi64(u3, u7);
}

// Two passes of the one-dimensional transform with a transpose between:
// the 64 coefficients (aligned) become 64 samples, row-major (aligned).
void inverseTransform(const short* coefficients, short* samples)
{
    __m128i v[8];
    __m128i t[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(coefficients + 8 * i));
    }
    // The first pass combines the rows of coefficients, the second their columns. There is no
    // transpose back, so coefficient 1 varies down the sample rows and coefficient 8 along them. A
    // lone DC of 320 gives 64 samples of 320.
    matrixSse2::nidct(v);
    transpose(v, t);
    matrixSse2::nidct(t);
    for (int i = 0; i < 8; ++i) {
        _mm_store_si128(reinterpret_cast<__m128i*>(samples + 8 * i), t[i]);
    }
}

// The three planes (aligned, row-major) into 8 rows of 8 pixels at dst, rows
// pitch pixels apart; saturating packs clamp each channel to 0..255.
void convertToPixels(const short* y, const short* cb, const short* cr, unsigned int* dst,
                     size_t pitch)
{
    const __m128i bias = _mm_load_si128(reinterpret_cast<const __m128i*>(ibias_128));
    const __m128i c228 = _mm_load_si128(reinterpret_cast<const __m128i*>(c_228));
    const __m128i c286 = _mm_load_si128(reinterpret_cast<const __m128i*>(c_286));
    const __m128i c344 = _mm_load_si128(reinterpret_cast<const __m128i*>(c_344));
    const __m128i c402 = _mm_load_si128(reinterpret_cast<const __m128i*>(c_402));
    const __m128i zero = _mm_setzero_si128();
    for (int row = 0; row < 8; ++row) {
        const __m128i yv = _mm_load_si128(reinterpret_cast<const __m128i*>(y + 8 * row));
        const __m128i cbv = _mm_load_si128(reinterpret_cast<const __m128i*>(cb + 8 * row));
        const __m128i crv = _mm_load_si128(reinterpret_cast<const __m128i*>(cr + 8 * row));
        const __m128i yb = _mm_add_epi16(yv, bias);
        // Samples have five fractional bits, which the shift drops after the bias is added. For y
        // = 0, cb = 320, cr = 0, blue is (640 + 4096 - 72) >> 5 = 145, green 124 and red 128.
        const __m128i b = _mm_srai_epi16(
            _mm_sub_epi16(_mm_add_epi16(_mm_slli_epi16(cbv, 1), yb), _mm_mulhi_epi16(cbv, c228)),
            5);
        const __m128i r =
            _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(yb, crv), _mm_mulhi_epi16(crv, c402)), 5);
        const __m128i g =
            _mm_srai_epi16(_mm_sub_epi16(_mm_sub_epi16(yb, _mm_mulhi_epi16(cbv, c344)),
                                         _mm_sub_epi16(crv, _mm_mulhi_epi16(crv, c286))),
                           5);
        const __m128i b8 = _mm_packus_epi16(b, b);
        const __m128i g8 = _mm_packus_epi16(g, g);
        const __m128i r8 = _mm_packus_epi16(r, r);
        const __m128i bg = _mm_unpacklo_epi8(b8, g8);
        const __m128i r0 = _mm_unpacklo_epi8(r8, zero);
        unsigned int* out = dst + size_t(row) * pitch;
        // Bytes lie in memory as blue, green, red, zero, so the example above gives 0x00807C91.
        // The stores are unaligned because a block may start at any pixel, and they always fill
        // eight pixels a row.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bg, r0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(bg, r0));
    }
}

#endif

} // namespace

int* NcBaseDecoderSse2::qtable(int plane, int select)
{
    // Tables 0 and 1 serve select 0 and tables 2 and 3 select 1, the first of each pair for plane
    // 0 and the second shared by planes 1 and 2.
    return stillTables[(select != 0 ? 2 : 0) + (plane != 0 ? 1 : 0)];
}

#if defined(__SSE2__)

bool NcBaseDecoderSse2::dct_decode(short* out, int* table, short* predictor)
{
    // A local copy of the reader keeps its state in registers over the plane.
    NcBitReader in = coefficientReader;
    const bool decoded = readPlane(in, table, *predictor, coefficients);
    coefficientReader = in;
    if (decoded) {
        inverseTransform(coefficients, out);
    }
    // readPlane() stores only nonzero AC values, so anything left here, even by a plane that
    // failed halfway, would show up in the next plane.
    std::memset(coefficients, 0, sizeof coefficients);
    return decoded;
}

bool NcBaseDecoderSse2::dct_block(unsigned int* dst, int pitch, int width, int height)
{
    // The select bit comes from the block stream, once for all three planes, while their codes
    // come from the coefficient stream.
    const int select = int(blockReader.bit());
    for (int i = 0; i < 3; ++i) {
        if (!dct_decode(planes[i], qtable(i, select), &dcPredictor[i])) {
            return false;
        }
    }
    if (width == 8 && height == 8) {
        convertToPixels(planes[0], planes[1], planes[2], dst, size_t(pitch));
        return true;
    }
    // A block cut by the edge is still coded as 8x8. It is converted in staging and only the
    // visible part is copied, since a direct conversion would write past the area.
    convertToPixels(planes[0], planes[1], planes[2], staging, 8);
    for (int k = 0; k < height; ++k) {
        std::memcpy(dst + size_t(k) * size_t(pitch), staging + 8 * k, size_t(width) * 4);
    }
    return true;
}

#else

// A build for a processor without SSE2 has no transform code: the probe then
// never chooses this kind.
bool NcBaseDecoderSse2::dct_decode(short*, int*, short*)
{
    // decode_planes() is built here too and turns this into Malformed at its first block.
    return false;
}

bool NcBaseDecoderSse2::dct_block(unsigned int*, int, int, int)
{
    return false;
}

#endif

void NcBaseDecoderSse2::pblock(unsigned char* dst, int stride, int step, int width, int height)
{
    for (int k = 0; k < height; ++k) {
        for (int c = 0; c < width; ++c) {
            // Samples have three fractional bits here, not the five of convertToPixels(): 320
            // gives 40 + 128 = 168.
            const int v = (planes[0][8 * k + c] >> 3) + biasData;
            dst[ptrdiff_t(k) * stride + ptrdiff_t(c) * step] =
                static_cast<unsigned char>(std::clamp(v, 0, 255));
        }
    }
}

int NcBaseDecoderSse2::decode_planes(plane_t* planes_, int count, const unsigned char* stream,
                                     int& length)
{
    if (stream == nullptr || length < 1) {
        return Truncated;
    }
    const int qv = stream[0];
    dct_reset(stream + 1, length - 1);
    if (qv != videoQuality) {
        dct_video_quality(qv);
    }
    for (int i = 0; i < count; ++i) {
        const plane_t& plane = planes_[i];
        int* table = videoTables[i == 0 ? 0 : 1];
        // Each plane starts from a predictor of 0 and keeps it across its blocks, apart from the
        // dcPredictor members that dct_block() uses.
        short predictor = 0;
        for (int y = 0; y < plane.height; y += 8) {
            for (int x = 0; x < plane.width; x += 8) {
                if (!dct_decode(planes[0], table, &predictor)) {
                    return Malformed;
                }
                // Missing bits read as zero, so a plane can decode without error past the end.
                // Checking before pblock() keeps such a block out of the image; blocks already
                // written stay.
                if (coefficientReader.exhausted()) {
                    return Truncated;
                }
                // Edge blocks are clipped: a width of 20 takes blocks at 0, 8 and 16, the last
                // writing 4 samples a row.
                pblock(plane.data + ptrdiff_t(y) * plane.stride + ptrdiff_t(x) * plane.step,
                       plane.stride, plane.step, std::min(8, plane.width - x),
                       std::min(8, plane.height - y));
            }
        }
    }
    return Decoded;
}

} // namespace ZyrCodec
