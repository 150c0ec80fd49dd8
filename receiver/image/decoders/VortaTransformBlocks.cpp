// Transform blocks of the Vorta block decoders: coefficients, inverse
// transform and the G/Rc/Bc colour transform.
#include "VORTA_Base_Decoder.h"
#include "WrapArithmetic.h"

#include <algorithm>

namespace ZyrCodec {

namespace {

// Descales a fixed-point value before a multiplication.
inline int32_t R(int32_t v)
{
    // Divides by 4096 and rounds to nearest: 6144 gives 8192 >> 12 = 2. Factors are scaled by
    // 4096, so R(x) * 5793 is about 1.414 x at the old scale. Dividing first costs precision but
    // keeps the product small.
    return Wrap32::add(v, 2048) >> 12;
}

// One-dimensional inverse transform of eight values in place, with step 1 for a row and 8 for a
// column. Even inputs give t0 to t3, odd ones t4 to t7, and sums and differences of the two give
// the outputs in mirrored pairs. If only v[0] is nonzero, all eight outputs equal it; the
// shortcuts for flat rows and tiles depend on that.
inline void idct8(int32_t* v, int step)
{
    using W = Wrap32;
    // All inputs are read first because the results overwrite them.
    const int32_t x0 = v[0], x1 = v[step], x2 = v[2 * step], x3 = v[3 * step];
    const int32_t x4 = v[4 * step], x5 = v[5 * step], x6 = v[6 * step], x7 = v[7 * step];
    const int32_t t10 = W::add(x0, x4);
    const int32_t t11 = W::sub(x0, x4);
    const int32_t t13 = W::add(x2, x6);
    const int32_t t12 = W::sub(W::mul(R(W::sub(x2, x6)), 5793), t13);
    const int32_t t0 = W::add(t10, t13);
    const int32_t t3 = W::sub(t10, t13);
    const int32_t t1 = W::add(t11, t12);
    const int32_t t2 = W::sub(t11, t12);
    const int32_t z13 = W::add(x5, x3);
    const int32_t z10 = W::sub(x5, x3);
    const int32_t z11 = W::add(x1, x7);
    const int32_t z12 = W::sub(x1, x7);
    const int32_t t7 = W::add(z11, z13);
    const int32_t z5 = W::mul(R(W::sub(z10, z12)), 3135);
    const int32_t t6 = W::sub(W::sub(W::mul(R(z12), 4433), z5), t7);
    const int32_t t5 = W::sub(W::mul(R(W::sub(z11, z13)), 5793), t6);
    const int32_t t4 = W::sub(W::add(t5, z5), W::mul(R(z10), 10703));
    v[0] = W::add(t0, t7);
    v[7 * step] = W::sub(t0, t7);
    v[step] = W::add(t1, t6);
    v[6 * step] = W::sub(t1, t6);
    v[2 * step] = W::add(t2, t5);
    v[5 * step] = W::sub(t2, t5);
    v[4 * step] = W::add(t3, t4);
    v[3 * step] = W::sub(t3, t4);
}

inline uint32_t component(int32_t v)
{
    if (v <= 0) {
        return 0;
    }
    // Values have 16 fraction bits. 16678911 is the last that rounds to 254, so anything above is
    // 255, and the rounding sum below cannot overflow.
    if (v > 16678911) {
        return 255;
    }
    return uint32_t((v + 32768) >> 16);
}

inline uint32_t toPixel(int32_t gValue, int32_t rcValue, int32_t bcValue)
{
    using W = Wrap32;
    // The offset is 127.5 with 16 fraction bits, so three zero inputs give the grey 0x808080.
    const int32_t g = W::add(gValue, 8355840);
    const int32_t rc = R(rcValue);
    const int32_t bc = R(bcValue);
    const int32_t red = W::sub(W::add(g, W::mul(6028, rc)), W::mul(432, bc));
    const int32_t green = W::sub(g, W::mul(2799, W::add(rc, bc)));
    const int32_t blue = W::sub(W::add(g, W::mul(6028, bc)), W::mul(432, rc));
    return component(red) << 16 | component(green) << 8 | component(blue);
}

} // namespace

// Decodes the block tile by tile, three channels each. The prefix 0 means full coefficients, 100
// the same with the alternate tables, 11 only a DC value, and 101 a repeat of the last DC values
// with nothing more to read. Each channel's predictor and code sizes carry over from tile to tile,
// so tiles cannot be decoded out of order.
void VORTA_Base_Decoder::decode_general_block(const VORTA_Block& block)
{
    VORTA_Block tile(8, 8, block);
    do {
        int mode = 0;
        bool alternate = false;
        if (m_reader.bit() == 1) {
            if (m_reader.bit() == 1) {
                mode = 1;
            } else if (m_reader.bit() == 0) {
                alternate = true;
            } else {
                mode = 2;
            }
        }
        bool transformed = false;
        for (int ch = 0; ch < 3; ++ch) {
            VORTA_DCT_Buffer& buffer = m_dct[ch];
            // The first channel has its own table and the other two share one; the alternate pair
            // lies two places further on.
            const int32_t* table = m_dequant[(alternate ? 2 : 0) + (ch == 0 ? 0 : 1)];
            if (mode == 2) {
                buffer.dc_bits = 0;
                buffer.zz_bits = 0;
                buffer.coef[0] = Wrap32::mul(table[0], buffer.dc_pred);
            } else if (dct_decoder(mode, table, buffer)) {
                transformed = true;
                inverse_dct(buffer.coef);
            } else {
                buffer.zz_bits = 0;
                if (mode == 0) {
                    // Another channel may still be transformed, and then the conversion reads all
                    // 64 values of each channel, so a flat one must be spread out. Modes 1 and 2
                    // never transform, and there the first value is enough.
                    std::fill(buffer.coef + 1, buffer.coef + 64, buffer.coef[0]);
                }
            }
        }
        if (streamFailed()) {
            return;
        }
        GRcBc_to_RGB(transformed, tile);
    } while (tile.next_tile());
    // The edges get m_current_color, not the decoded pixels, so later blocks predict from one flat
    // colour.
    set_color(block.width, topColors() + block.x, m_current_color);
    set_color(block.height, leftColors() + block.y, m_current_color);
}

// Returns true only if it filled in coefficients beyond the DC value. False means a flat channel
// or a failed stream, which the caller tells apart with streamFailed.
bool VORTA_Base_Decoder::dct_decoder(int mode, const int32_t* table, VORTA_DCT_Buffer& buffer)
{
    const uint32_t dc = decode_1(buffer.dc_bits);
    // The size of this difference picks the code parameter for the channel's next one.
    buffer.dc_bits = DCCodeBits[category(dc)];
    if (dc != 0) {
        buffer.dc_pred = m_reader.bit() == 0 ? Wrap32::add(buffer.dc_pred, int32_t(dc))
                                             : Wrap32::sub(buffer.dc_pred, int32_t(dc));
    }
    buffer.coef[0] = Wrap32::mul(buffer.dc_pred, table[0]);
    if (mode == 1) {
        return false;
    }
    // The flag for a flat tile is in the stream only while zz_bits is 0; otherwise coefficients
    // follow directly.
    if (buffer.zz_bits == 0 && m_reader.bit() == 1) {
        return false;
    }
    std::fill(buffer.coef + 1, buffer.coef + 64, 0);
    for (int band = 2; band >= 0; --band) {
        const uint32_t length = decode_1(buffer.zz_bits);
        if (length > kBandLength) {
            failStream();
            return false;
        }
        if (band == 2) {
            buffer.zz_bits = ZZCodeBits[category(length)];
        }
        uint32_t older = 0;
        uint32_t newer = 0;
        // Walks from the band's last nonzero coefficient back to its start. That one cannot be 0,
        // so it is stored less one. The sizes of the two values read before choose the code for
        // the others, beginning at 0, 0 in each band.
        for (uint32_t p = length; p >= 1; --p) {
            const uint32_t m = p == length ? decode_1(0) + 1 : decode_1(ACCodeBits[older][newer]);
            older = newer;
            newer = category(m);
            if (m != 0) {
                const int idx = BlockPath[band][p - 1];
                const int32_t f = table[idx];
                // Adds part of a step to the magnitude before the sign is applied: with f 80, m 1
                // gives 80 + 10 = 90 and m 3 gives 240 + 20 = 260.
                int32_t value = Wrap32::add(Wrap32::mul(int32_t(m), f), m <= 2 ? f >> 3 : f >> 2);
                if (m_reader.bit() == 1) {
                    value = Wrap32::neg(value);
                }
                buffer.coef[idx] = value;
            }
        }
    }
    return true;
}

// Rows first, then columns, in place. A row with only its first value set is filled with it, which
// is what idct8 would return.
void VORTA_Base_Decoder::inverse_dct(int32_t* coef)
{
    for (int r = 0; r < 8; ++r) {
        int32_t* row = coef + 8 * r;
        bool acZero = true;
        for (int i = 1; i < 8; ++i) {
            acZero = acZero && row[i] == 0;
        }
        if (acZero) {
            std::fill(row + 1, row + 8, row[0]);
        } else {
            idct8(row, 1);
        }
    }
    for (int c = 0; c < 8; ++c) {
        idct8(coef + c, 8);
    }
}

void VORTA_Base_Decoder::GRcBc_to_RGB(bool transformed, const VORTA_Block& tile)
{
    const int32_t* g = m_dct[0].coef;
    const int32_t* rc = m_dct[1].coef;
    const int32_t* bc = m_dct[2].coef;
    // Without a transform the tile has one colour, so a single conversion serves all its pixels.
    if (!transformed) {
        const uint32_t pixel = toPixel(g[0], rc[0], bc[0]);
        for (uint32_t r = 0; r < tile.height; ++r) {
            set_color(tile.width, m_image_rows[tile.y + r] + tile.x, pixel);
        }
        return;
    }
    uint32_t i = 0;
    for (uint32_t r = 0; r < tile.height; ++r) {
        uint32_t* out = m_image_rows[tile.y + r] + tile.x;
        for (uint32_t c = 0; c < tile.width; ++c, ++i) {
            out[c] = toPixel(g[i], rc[i], bc[i]);
        }
    }
}

} // namespace ZyrCodec
