/*
 * Prepares and keeps what the Vorta block decoders work from: the row pointers, edge colours,
 * palette, code tables and dequantisation tables. For each image assign_buffers sizes the buffers
 * and resets the colour and DC state, and start hands the compressed bytes to the bit reader. The
 * quality tables are built separately and outlast both calls. One status word links the steps:
 * once it holds an error, assign_buffers and set_compression_quality just return it until
 * dispose_memory clears it.
 */
#include "VORTA_Base.h"

#include "DctQuantizer.h"
#include "WrapArithmetic.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ZyrCodec {

namespace {

// The scale factors of the transform (decoder) and of the encoder's
// quantisation, fixed by their float32 bit patterns.
const float IDCT_Mult[8] = {fromBits(0x3EB504F3), fromBits(0x3EFB14C1), fromBits(0x3EEC835F),
                            fromBits(0x3ED4DB35), fromBits(0x3EB504F3), fromBits(0x3E8E39DB),
                            fromBits(0x3E43EF15), fromBits(0x3DC7C5C3)};
const float FDCT_Mult[8] = {fromBits(0x3EB504F3), fromBits(0x3E8281F7), fromBits(0x3E8A8BD4),
                            fromBits(0x3E99F1BD), fromBits(0x3EB504F3), fromBits(0x3EE664D7),
                            fromBits(0x3F273D74), fromBits(0x3FA406CE)};

} // namespace

const uint32_t VORTA_Base::FirstPalette[16] = {
    0xFFFFFF, 0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0x0000FF,
    0xFFFFFF, 0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0x0000FF};
const uint8_t VORTA_Base::DCCodeBits[8] = {0, 0, 1, 2, 3, 4, 4, 5};
// Six entries are enough because a band holds at most 21 coefficients, and 21 has category 5.
const uint8_t VORTA_Base::ZZCodeBits[6] = {0, 0, 1, 2, 2, 3};
const uint8_t VORTA_Base::ACCodeBits[8][8] = {
    {0, 0, 1, 2, 3, 3, 5, 6}, {0, 1, 2, 2, 3, 4, 5, 6}, {1, 2, 2, 3, 3, 4, 5, 6},
    {2, 2, 3, 3, 4, 4, 5, 6}, {3, 4, 4, 4, 4, 5, 6, 6}, {4, 4, 5, 5, 5, 6, 6, 6},
    {4, 5, 5, 6, 6, 6, 6, 6}, {4, 5, 5, 6, 6, 6, 6, 7},
};
// The three bands together name each index from 1 to 63 once; index 0, the DC term, is left out.
// The second band is the first with rows and columns swapped (1 and 8, 10 and 17), and the third
// lies along the diagonal.
const uint8_t VORTA_Base::BlockPath[3][kBandLength] = {
    {1, 2, 3, 10, 11, 4, 5, 12, 13, 6, 20, 28, 14, 21, 29, 7, 22, 15, 23, 30, 31},
    {8, 16, 24, 17, 25, 32, 40, 33, 41, 48, 34, 35, 49, 42, 43, 56, 50, 57, 58, 51, 59},
    {9, 18, 19, 26, 27, 36, 37, 44, 45, 38, 52, 46, 53, 39, 60, 54, 47, 61, 55, 62, 63},
};

const uint8_t VORTA_Base::SetTable[64] = {
    0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6};

// The cap at 7 keeps the result a valid index into the eight-entry tables for any input: 5 gives
// 3, 63 gives 6, and 64 or more gives 7.
uint32_t VORTA_Base::category(uint32_t v)
{
    return v > 63 ? 7 : SetTable[v];
}

VORTA_Base::VORTA_Base()
{
    std::copy(std::begin(FirstPalette), std::end(FirstPalette), m_palette);
}

VORTA_Base::~VORTA_Base() = default;

// Swapping with an empty vector releases the storage, which clear() need not do. It also wipes a
// recorded error; the palette and quality tables stay.
void VORTA_Base::dispose_memory()
{
    std::vector<uint8_t>().swap(m_activity_map);
    std::vector<uint32_t*>().swap(m_image_rows);
    std::vector<uint8_t*>().swap(m_activity_rows);
    std::vector<uint32_t>().swap(m_edges);
    m_state = NoBuffers;
    m_alloc_width = 0;
    m_alloc_height = 0;
}

uint32_t VORTA_Base::assign_buffers(uint32_t width, uint32_t height, uint32_t* const* rows)
{
    if (m_state > NoBuffers) {
        return m_state;
    }
    // 65528 is the last side that survives the rounding below: 65529 + 7 is 65536, and masking
    // with 0xFFF8 would turn it into 0.
    if (width == 0 || height == 0 || (width > 16383 && height > 16383) || width > kMaxSide ||
        height > kMaxSide) {
        m_state = SizeRefused;
        return m_state;
    }
    // If either side is too small, both are replaced by the new update's size rounded up to a
    // multiple of 8; otherwise the buffers are reused.
    if (m_alloc_width < width || m_alloc_height < height) {
        dispose_memory();
        const uint32_t allocWidth = (width + 7) & 0xFFF8u;
        const uint32_t allocHeight = (height + 7) & 0xFFF8u;
        try {
            m_image_rows.resize(allocHeight);
            m_activity_rows.resize(allocHeight);
            m_edges.resize(size_t(allocWidth) + 1 + allocHeight);
            // One byte for each 8x8 tile, so 640 x 480 takes 4800 bytes.
            m_activity_map.resize(size_t(allocWidth) * allocHeight / 64);
        } catch (const std::bad_alloc&) {
            // This has to come before the status is set, because dispose_memory puts it back to
            // NoBuffers.
            dispose_memory();
            m_state = AllocationFailed;
            return m_state;
        }
        // Must be stored before leftColors() is used, since the left colours begin at
        // m_alloc_width + 1 in m_edges.
        m_alloc_width = allocWidth;
        m_alloc_height = allocHeight;
        for (uint32_t r = 0; r < allocHeight; ++r) {
            m_activity_rows[r] = m_activity_map.data() + size_t(r) * allocWidth / 8;
        }
    }
    // Runs before the edges are filled, so that they take the white starting colour and not the
    // last colour of the previous image.
    reset();
    uint32_t* top = topColors();
    uint32_t* left = leftColors();
    for (uint32_t r = 0; r < height; ++r) {
        m_image_rows[r] = rows[r];
        left[r] = m_current_color;
    }
    std::fill(top, top + width, m_current_color);
    m_state = Ready;
    return m_state;
}

void VORTA_Base::reset()
{
    m_current_color = 0xFFFFFF;
    m_color_a = 0xFFFFFF;
    m_color_b = 0x000000;
    std::copy(std::begin(FirstPalette), std::end(FirstPalette), m_palette);
    for (VORTA_DCT_Buffer& b : m_dct) {
        b.dc_pred = 0;
        b.dc_bits = 0;
        b.zz_bits = 0;
    }
}

// Does not touch colours, palette or DC state, so a new image needs assign_buffers as well.
void VORTA_Base::start(const uint8_t* data, size_t length)
{
    m_reader.start(data, length);
}

// An accepted value returns 0 even while no buffers are assigned. A refused one also blocks
// assign_buffers until dispose_memory is called.
uint32_t VORTA_Base::set_compression_quality(uint32_t q)
{
    if (m_state > NoBuffers) {
        return m_state;
    }
    if (q > 100) {
        m_state = QualityOutOfRange;
        return m_state;
    }
    set_quality(0, q);
    return 0;
}

// Each step is one float32 operation, in the order the encoder computes it.
void VORTA_Base::set_quality(uint32_t flag, uint32_t q)
{
    m_quality = q;
    float s;
    // The two formulas nearly meet: q = 49 gives 5000 / 50 = 100 and q = 50 gives 200 - 98 = 102.
    // At q = 100, s is 2.
    if (q < 50) {
        s = 5000.0f / float(q + 1);
    } else {
        s = 200.0f - (float(int(q) - 1) + float(int(q) - 1));
    }
    const float scaled = s * 0.16f;
    const float a = 1.0f / (scaled + 1.0f);
    const float qScaled = float(q) * 0.01f;
    // The factor 2 - q/100 runs from 2 down to 1, so b is never below a. Tables 2 and 3, and the
    // DC entry of all four, thus get the smaller step; at q = 100 the two are equal.
    const float b = (2.0f - qScaled) * a;
    const float c = IDCT_Mult[0];
    for (int t = 0; t < 4; ++t) {
        if (flag == 0) {
            const float dcScale = 65536.0f / b;
            const float dc1 = dcScale * c;
            const float dc2 = dc1 * c;
            m_dequant[t][0] = saturatingTrunc(dc2 + 0.5f);
            const float scale = t < 2 ? 65536.0f / a : 65536.0f / b;
            for (int j = 1; j < 64; ++j) {
                const float v1 = IDCT_Mult[j / 8] * scale;
                const float v2 = v1 * IDCT_Mult[j % 8];
                const float v3 = v2 * float(DCT_Quantizer[t][j]);
                // Entries are scaled relative to the table's own first entry; for DC that ratio
                // would be 1, which is why the DC formula has no table factor.
                const float v4 = v3 / float(DCT_Quantizer[t][0]);
                m_dequant[t][j] = saturatingTrunc(v4 + 0.5f);
            }
        } else {
            // The encoder's side inverts the decoder's: it multiplies by a or b where the other
            // branch divides, and turns the table ratio upside down.
            const float dcScale = 65536.0f * b;
            const float dc1 = dcScale * c;
            const float dc2 = dc1 * c;
            m_dequant[t][0] = saturatingTrunc(dc2 + 0.5f);
            const float scale = t < 2 ? 65536.0f * a : 65536.0f * b;
            for (int j = 1; j < 64; ++j) {
                const float v1 = FDCT_Mult[j / 8] * scale;
                const float v2 = v1 * FDCT_Mult[j % 8];
                const float v3 = v2 * float(DCT_Quantizer[t][0]);
                const float v4 = v3 / float(DCT_Quantizer[t][j]);
                m_dequant[t][j] = saturatingTrunc(v4 + 0.5f);
            }
        }
    }
}

} // namespace ZyrCodec
