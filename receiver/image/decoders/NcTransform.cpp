/*
 * Turns 8x8 blocks of NC coefficients into pixels in two steps: inverse runs a one-dimensional
 * butterfly over both directions of one plane, and convert mixes three such planes into packed
 * 32-bit pixels. Between the steps the samples carry five fractional bits, which convert drops
 * with its shift by 5. The path argument picks plain C++ or SSE2 intrinsics. The plain code wraps,
 * shifts and clamps as 16-bit lanes do, so a change to the arithmetic of one version has to be
 * made in the other too. Nothing is kept between calls.
 */
#include "NcTransform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ZyrCodec {

namespace {

// Colour constants, each as eight equal 16-bit lanes (set up with the
// program, before any decoder runs): the offset 128 in five fractional bits
// and the fractions 0.228, 0.286, 0.344 and 0.402 in units of 1/65536.
alignas(16) const int16_t ibias_128[8] = {4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096};
// A signed 16-bit factor in units of 1/65536 must stay below 0.5, so larger colour weights are
// split into a whole part and one of these fractions: 1.402 is 1 + 0.402, 1.772 is 2 - 0.228 and
// 0.714 is 1 - 0.286.
alignas(16) const int16_t c_228[8] = {14942, 14942, 14942, 14942, 14942, 14942, 14942, 14942};
alignas(16) const int16_t c_286[8] = {18734, 18734, 18734, 18734, 18734, 18734, 18734, 18734};
alignas(16) const int16_t c_344[8] = {22553, 22553, 22553, 22553, 22553, 22553, 22553, 22553};
alignas(16) const int16_t c_402[8] = {26345, 26345, 26345, 26345, 26345, 26345, 26345, 26345};

// Keeps the low 16 bits, so 32767 + 1 becomes -32768, just as _mm_add_epi16 wraps.
inline int16_t s16(int v)
{
    return int16_t(uint16_t(unsigned(v)));
}

// Upper half of the 32-bit product, rounded towards minus infinity like _mm_mulhi_epi16: -1 times
// 14942 gives -1, not 0.
inline int16_t mulhi(int16_t a, int c)
{
    return s16((int(a) * c) >> 16);
}

// One-dimensional butterfly on 16-bit values that wrap.
inline void butterfly(const int16_t d[8], int16_t o[8])
{
    // The even inputs form the half of the result that is symmetric about the middle. With d[0]
    // alone set, all eight outputs equal d[0].
    const int16_t a0 = s16(d[0] + d[4]);
    const int16_t a4 = s16(d[0] - d[4]);
    const int16_t a2 = s16((d[2] >> 1) - d[6]);
    const int16_t a6 = s16(d[2] + (d[6] >> 1));
    const int16_t b0 = s16(a0 + a6);
    const int16_t b2 = s16(a4 + a2);
    const int16_t b4 = s16(a4 - a2);
    const int16_t b6 = s16(a0 - a6);
    // The odd inputs form the antisymmetric half, with the factor 1.5 built as v + (v >> 1). For
    // d[1] = 64 alone, a1, a3, a5 and a7 are 0, 64, -64 and 96, and the outputs are 96, 80, 48,
    // 24, -24, -48, -80 and -96.
    const int16_t a1 = s16(s16(s16(d[5] - d[3]) - d[7]) - (d[7] >> 1));
    const int16_t a3 = s16(s16(s16(d[1] + d[7]) - d[3]) - (d[3] >> 1));
    const int16_t a5 = s16(s16(s16(d[7] - d[1]) + d[5]) + (d[5] >> 1));
    const int16_t a7 = s16(s16(s16(d[3] + d[5]) + d[1]) + (d[1] >> 1));
    // These shifts need operands already wrapped to 16 bits: a sum of 32768 has become -32768 and
    // yields -8192, where the unwrapped sum would yield 8192 and differ from the SSE2 lanes.
    const int16_t b1 = s16(a1 + (a7 >> 2));
    const int16_t b7 = s16(a7 - (a1 >> 2));
    const int16_t b3 = s16(a3 + (a5 >> 2));
    const int16_t b5 = s16((a3 >> 2) - a5);
    o[0] = s16(b0 + b7);
    o[1] = s16(b2 + b5);
    o[2] = s16(b4 + b3);
    o[3] = s16(b6 + b1);
    o[4] = s16(b6 - b1);
    o[5] = s16(b4 - b3);
    o[6] = s16(b2 - b5);
    o[7] = s16(b0 - b7);
}

// Gives the same limits as the unsigned saturation of _mm_packus_epi16: -3 becomes 0 and 300
// becomes 255.
inline uint32_t clampByte(int16_t v)
{
    return v < 0 ? 0u : v > 255 ? 255u : uint32_t(v);
}

} // namespace

// Answered by the same macro that selects the kernels further down, so true means the intrinsic
// versions were compiled in.
bool NcTransform::sse2Available()
{
#if defined(__SSE2__)
    return true;
#else
    return false;
#endif
}

NcTransform::Path NcTransform::bestPath()
{
    return sse2Available() ? Path::Sse2 : Path::Portable;
}

// Path::Sse2 may be passed in every build, because without SSE2 that kernel forwards to the
// portable one.
void NcTransform::inverse(Path path, const int16_t* coefficients, int16_t* samples)
{
    if (path == Path::Sse2) {
        inverseSse2(coefficients, samples);
    } else {
        inversePortable(coefficients, samples);
    }
}

// Both kernels write all 64 pixels and do no clipping, so dst needs room for eight full columns in
// each of eight rows.
void NcTransform::convert(Path path, const int16_t* y, const int16_t* cb, const int16_t* cr,
                          uint32_t* dst, size_t pitch)
{
    if (path == Path::Sse2) {
        convertSse2(y, cb, cr, dst, pitch);
    } else {
        convertPortable(y, cb, cr, dst, pitch);
    }
}

// The scale is left as it comes out of the two passes: a block with only coefficient 0 set to 320
// gives 64 samples of 320, which convert treats as 10 levels.
void NcTransform::inversePortable(const int16_t* coefficients, int16_t* samples)
{
    // Pass 1 over the lanes of the eight coefficient vectors: columns[lane][i].
    int16_t columns[8][8];
    for (int lane = 0; lane < 8; ++lane) {
        int16_t d[8];
        int16_t o[8];
        for (int i = 0; i < 8; ++i) {
            d[i] = coefficients[8 * i + lane];
        }
        butterfly(d, o);
        for (int i = 0; i < 8; ++i) {
            // Storing by output index first is the transpose: columns[x] then holds the eight
            // lanes that pass 2 needs for output column x.
            columns[i][lane] = o[i];
        }
    }
    // Transpose, then pass 2: output row k, column x.
    for (int x = 0; x < 8; ++x) {
        int16_t o[8];
        butterfly(columns[x], o);
        for (int k = 0; k < 8; ++k) {
            // There is no second transpose, so the high part of a coefficient's index acts across
            // x and the low part down the rows: coefficient 8 varies from column to column,
            // coefficient 1 from row to row.
            samples[8 * k + x] = o[k];
        }
    }
}

void NcTransform::convertPortable(const int16_t* y, const int16_t* cb, const int16_t* cr,
                                  uint32_t* dst, size_t pitch)
{
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            const int i = 8 * row + col;
            // Adding the offset before the shift moves zero to mid-grey: y, cb and cr of 0 give
            // 4096 >> 5 = 128 in each channel, the pixel 0x00808080.
            const int16_t yb = s16(y[i] + ibias_128[0]);
            const int16_t cbv = cb[i];
            const int16_t crv = cr[i];
            // With y = cb = 0 and cr = 320, b stays 4096, r is 4096 + 320 + 128 = 4544 and g is
            // 4096 - (320 - 91) = 3867. Shifted by 5 they give 128, 142 and 120, the pixel
            // 0x008E7880.
            const int16_t b = s16(s16(s16(cbv * 2) + yb) - mulhi(cbv, c_228[0]));
            const int16_t r = s16(s16(yb + crv) + mulhi(crv, c_402[0]));
            const int16_t g = s16(s16(yb - mulhi(cbv, c_344[0])) - s16(crv - mulhi(crv, c_286[0])));
            dst[size_t(row) * pitch + size_t(col)] = clampByte(int16_t(b >> 5)) |
                                                     clampByte(int16_t(g >> 5)) << 8 |
                                                     clampByte(int16_t(r >> 5)) << 16;
        }
    }
}

#if defined(__SSE2__)

// The one-dimensional inverse transform on eight vectors of eight 16-bit
// lanes, in place: every lane is one column (or, after the transpose, one row).
struct matrixSse2 final
{
    // Follows butterfly term by term. The results go back into d only after every input has been
    // read, which is what lets it work in place.
    static void nidct(__m128i d[8])
    {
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

namespace {

// Transposes an 8x8 matrix of 16-bit lanes: out[c] lane x = in[x] lane c.
inline void transpose(const __m128i in[8], __m128i out[8])
{
    // Interleaves 16-bit, then 32-bit, then 64-bit units. After the second step u0 holds lanes 0
    // and 1 of in[0] to in[3] and u4 the same lanes of in[4] to in[7], so joining their low halves
    // gives lane 0 of all eight inputs.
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

} // namespace

void NcTransform::inverseSse2(const int16_t* coefficients, int16_t* samples)
{
    __m128i v[8];
    __m128i t[8];
    for (int i = 0; i < 8; ++i) {
        // Aligned loads and stores fault on an address that is not a multiple of 16, so both
        // arrays must keep the alignment the header asks for.
        v[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(coefficients + 8 * i));
    }
    matrixSse2::nidct(v);
    // One transpose between the passes and none after them gives the same orientation as the
    // portable version.
    transpose(v, t);
    matrixSse2::nidct(t);
    for (int i = 0; i < 8; ++i) {
        _mm_store_si128(reinterpret_cast<__m128i*>(samples + 8 * i), t[i]);
    }
}

void NcTransform::convertSse2(const int16_t* y, const int16_t* cb, const int16_t* cr, uint32_t* dst,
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
        const __m128i b = _mm_srai_epi16(
            _mm_sub_epi16(_mm_add_epi16(_mm_slli_epi16(cbv, 1), yb), _mm_mulhi_epi16(cbv, c228)),
            5);
        const __m128i r =
            _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(yb, crv), _mm_mulhi_epi16(crv, c402)), 5);
        const __m128i g =
            _mm_srai_epi16(_mm_sub_epi16(_mm_sub_epi16(yb, _mm_mulhi_epi16(cbv, c344)),
                                         _mm_sub_epi16(crv, _mm_mulhi_epi16(crv, c286))),
                           5);
        // Packing a vector with itself fills both halves with the same eight bytes; only the low
        // half is used below.
        const __m128i b8 = _mm_packus_epi16(b, b);
        const __m128i g8 = _mm_packus_epi16(g, g);
        const __m128i r8 = _mm_packus_epi16(r, r);
        // Pairing b with g and r with zero, then interleaving the pairs, puts the bytes in memory
        // as b, g, r, 0, which little-endian x86 reads as 0x00RRGGBB.
        const __m128i bg = _mm_unpacklo_epi8(b8, g8);
        const __m128i r0 = _mm_unpacklo_epi8(r8, zero);
        uint32_t* out = dst + size_t(row) * pitch;
        // Unaligned stores are needed here because a block may begin at any pixel of the frame;
        // each one writes four pixels.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bg, r0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(bg, r0));
    }
}

#else

// These forwarding versions keep Path::Sse2 and direct calls working in a build without the
// intrinsics.
void NcTransform::inverseSse2(const int16_t* coefficients, int16_t* samples)
{
    inversePortable(coefficients, samples);
}

void NcTransform::convertSse2(const int16_t* y, const int16_t* cb, const int16_t* cr, uint32_t* dst,
                              size_t pitch)
{
    convertPortable(y, cb, cr, dst, pitch);
}

#endif

} // namespace ZyrCodec
