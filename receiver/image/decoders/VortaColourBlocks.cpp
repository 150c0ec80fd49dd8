// Colour vectors, colour blocks and tile subdivision of the Vorta block decoders.
#include "VORTA_Base_Decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ZyrCodec {

namespace {

constexpr uint32_t kLastPaletteIndex = 16;
constexpr uint32_t kMaxGraphicsColours = 8;

// Sum of the absolute differences of the three low bytes; the top byte does not count. 0x102030
// and 0x112233 are 1 + 2 + 3 = 6 apart.
uint32_t distance(uint32_t a, uint32_t b)
{
    uint32_t d = 0;
    for (unsigned shift = 0; shift <= 16; shift += 8) {
        const int ca = int((a >> shift) & 0xFF);
        const int cb = int((b >> shift) & 0xFF);
        d += uint32_t(std::abs(ca - cb));
    }
    return d;
}

} // namespace

// Reads a colour through a palette of 17 entries kept in order of last use. A first bit of 1 means
// the colour is in the palette; 0 means it is coded as a difference from an entry and is new. Both
// ways put the colour at the front, so the order of calls changes what later indexes mean.
uint32_t VORTA_Base_Decoder::decode_color_vector()
{
    if (m_reader.bit() == 1) {
        const uint32_t i = decode_1(2);
        // The code can yield far larger numbers than the palette has entries, so the index is
        // checked before use. A refused index leaves the palette as it was.
        if (i > kLastPaletteIndex) {
            failStream();
            return m_palette[0];
        }
        const uint32_t colour = m_palette[i];
        // Moves from the high end down so that no entry is overwritten before it is copied. With i
        // 3, entries 0 to 2 go to 1 to 3 and the old entry 3 goes to the front.
        for (uint32_t j = i; j >= 1; --j) {
            m_palette[j] = m_palette[j - 1];
        }
        m_palette[0] = colour;
        return colour;
    }
    const uint32_t i = decode_1(1);
    if (i > kLastPaletteIndex) {
        failStream();
        return m_palette[0];
    }
    const uint32_t base = m_palette[i];
    uint32_t colour = 0;
    for (unsigned shift = 0; shift <= 16; shift += 8) {
        uint32_t value = (base >> shift) & 0xFF;
        // A sign bit follows only a difference other than 0, so reading one for 0 would shift the
        // rest of the stream.
        const uint32_t d = decode_0(1);
        if (d != 0) {
            value = m_reader.bit() == 0 ? value + d : value - d;
        }
        colour |= value << shift;
    }
    // The ranges overlap, which memmove allows and memcpy does not. The oldest entry, number 16,
    // drops out.
    std::memmove(m_palette + 1, m_palette, 16 * sizeof(uint32_t));
    m_palette[0] = colour;
    return colour;
}

void VORTA_Base_Decoder::set_color(uint32_t n, uint32_t* colors, uint32_t color)
{
    std::fill(colors, colors + n, color);
}

uint32_t VORTA_Base_Decoder::nearest_color(uint32_t m, const uint32_t* candidates, uint32_t color)
{
    uint32_t best = 0;
    uint32_t bestDistance = UINT32_MAX;
    for (uint32_t i = 0; i < m; ++i) {
        const uint32_t d = distance(candidates[i], color);
        // The strict comparison lets the lowest index win a tie, so the order of the candidates is
        // part of the result.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void VORTA_Base_Decoder::set_nearest_colors(uint32_t n, uint32_t* colors, uint32_t m,
                                            const uint32_t* candidates)
{
    for (uint32_t i = 0; i < n; ++i) {
        colors[i] = candidates[nearest_color(m, candidates, colors[i])];
    }
}

// A first bit of 0 repeats m_current_color, which stays from block to block. The colour also goes
// into the top and left edge arrays, from which blocks below and to the right make their
// predictions.
void VORTA_Base_Decoder::decode_1_color_block(const VORTA_Block& block)
{
    if (m_reader.bit() == 1) {
        m_current_color = decode_color_vector();
    }
    set_color(block.width, topColors() + block.x, m_current_color);
    set_color(block.height, leftColors() + block.y, m_current_color);
    for (uint32_t r = 0; r < block.height; ++r) {
        set_color(block.width, m_image_rows[block.y + r] + block.x, m_current_color);
    }
}

// Snaps the pixels bordering the block to the block's own colours, so that predictions made from
// them are among those colours; replacement relies on this. On the image's top or left border
// there is no neighbour, and the first colour stands in.
void VORTA_Base_Decoder::prepare_edges(const VORTA_Block& block, uint32_t n, const uint32_t* colors)
{
    uint32_t* top = topColors() + block.x;
    uint32_t* left = leftColors() + block.y;
    if (block.y != 0) {
        set_nearest_colors(block.width, top, n, colors);
    } else {
        set_color(block.width, top, colors[0]);
    }
    if (block.x != 0) {
        set_nearest_colors(block.height, left, n, colors);
    } else {
        set_color(block.height, left, colors[0]);
    }
    // Makes the corner equal to the first left pixel, so the block's first pixel is predicted from
    // above. At block.y 0 this writes the element before the array's start, which must exist.
    left[-1] = left[0];
}

uint32_t VORTA_Base_Decoder::replacement(Replacement kind, uint32_t predicted, uint32_t n,
                                         const uint32_t* colors)
{
    switch (kind) {
    case Replacement::TwoColour:
        // XOR with the difference of the pair turns one colour into the other: for 0x10 and 0x30
        // the difference is 0x20, and 0x10 ^ 0x20 is 0x30. It works only if the prediction is one
        // of the two.
        return predicted ^ (colors[0] ^ colors[1]);
    case Replacement::ThreeColour: {
        // The predicted colour is already known to be wrong, so one bit is enough to choose
        // between the other two.
        const bool one = m_reader.bit() == 1;
        if (predicted == colors[0]) {
            return one ? colors[1] : colors[2];
        }
        if (predicted == colors[1]) {
            return one ? colors[0] : colors[2];
        }
        return one ? colors[0] : colors[1];
    }
    case Replacement::Graphics:
    default: {
        // Four colours need two bits, five to eight need three. With five colours the indexes 5 to
        // 7 name nothing and fail the stream.
        const uint32_t index = m_reader.bits(n < 5 ? 2 : 3);
        if (index >= n) {
            failStream();
            return predicted;
        }
        return colors[index];
    }
    }
}

// Predicts pixel after pixel and reads from the stream only where a prediction is wrong. The run
// counts pixels up to and including the next wrong one: 4 means three predicted pixels and then a
// replacement. top serves as the line being built: ahead of c it still holds the line above,
// behind c the current one.
void VORTA_Base_Decoder::decode_runs(const VORTA_Block& block, unsigned k, Replacement kind,
                                     uint32_t n, const uint32_t* colors)
{
    uint32_t* top = topColors() + block.x;
    uint32_t* left = leftColors() + block.y;
    uint32_t run = decode_1(k);
    for (uint32_t i = 0; i < block.height; ++i) {
        uint32_t leftColour = left[i];
        uint32_t aboveLeft = left[int64_t(i) - 1];
        const bool lastRow = i + 1 == block.height;
        for (uint32_t c = 0; c < block.width; ++c) {
            const uint32_t above = top[c];
            const uint32_t predicted = leftColour != aboveLeft ? leftColour : above;
            uint32_t pixel = predicted;
            // A run of 0 wraps to the largest number here, so the rest of the block follows the
            // predictions.
            if (--run == 0) {
                pixel = replacement(kind, predicted, n, colors);
                // After the block's last pixel the stream holds no further run; the next bits
                // belong to the next block.
                if (!(lastRow && c + 1 == block.width)) {
                    run = decode_1(k);
                }
            }
            // The old top[c] must be saved before the next line overwrites it, since it is the
            // above-left neighbour of the next pixel.
            aboveLeft = above;
            top[c] = pixel;
            leftColour = pixel;
        }
        // Leaves the row's rightmost pixel as the left edge for the block to the right; top
        // likewise ends as the edge for the block below.
        left[i] = leftColour;
        std::memcpy(m_image_rows[block.y + i] + block.x, top, size_t(block.width) * 4);
        if (streamFailed()) {
            return;
        }
    }
}

void VORTA_Base_Decoder::decode_2_color_block(const VORTA_Block& block)
{
    // Both colours persist between blocks and can be renewed separately: bits 1, 0, 1 keep
    // m_color_a and read a new m_color_b.
    if (m_reader.bit() == 1) {
        if (m_reader.bit() == 1) {
            m_color_a = decode_color_vector();
        }
        if (m_reader.bit() == 1) {
            m_color_b = decode_color_vector();
        }
    }
    const uint32_t colors[2] = {m_color_a, m_color_b};
    prepare_edges(block, 2, colors);
    decode_runs(block, 2, Replacement::TwoColour, 2, colors);
}

void VORTA_Base_Decoder::decode_3_color_block(const VORTA_Block& block)
{
    uint32_t colors[3];
    for (uint32_t& c : colors) {
        c = decode_color_vector();
    }
    prepare_edges(block, 3, colors);
    decode_runs(block, 2, Replacement::ThreeColour, 3, colors);
}

void VORTA_Base_Decoder::decode_graphics_block(const VORTA_Block& block, uint32_t n)
{
    // The upper limit protects the array below and matches the three index bits that replacement
    // reads at most.
    if (n < 4 || n > kMaxGraphicsColours) {
        failStream();
        return;
    }
    uint32_t colors[kMaxGraphicsColours];
    for (uint32_t i = 0; i < n; ++i) {
        colors[i] = decode_color_vector();
    }
    prepare_edges(block, n, colors);
    decode_runs(block, 1, Replacement::Graphics, n, colors);
}

void VORTA_Base_Decoder::subdivide_block(const VORTA_Block& block)
{
    VORTA_Block tile(8, 8, block);
    do {
        // An inactive tile takes no bits, and its pixels and edges stay as they are.
        if (activityRow(tile.y / 8)[tile.x / 8] != 0) {
            const uint32_t kind = decode_1(1);
            switch (kind) {
            case 0:
                decode_general_block(tile);
                break;
            case 1:
                decode_1_color_block(tile);
                break;
            case 2:
                decode_2_color_block(tile);
                break;
            case 3:
                decode_3_color_block(tile);
                break;
            default:
                // From 4 on, the kind is itself the number of colours.
                decode_graphics_block(tile, kind);
                break;
            }
            if (streamFailed()) {
                return;
            }
        }
    } while (tile.next_tile());
}

} // namespace ZyrCodec
