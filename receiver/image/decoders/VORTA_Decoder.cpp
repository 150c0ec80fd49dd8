/*
 * Decodes one image stream in a fixed order: start marker, two mode bits, activity map, then,
 * unless the mode is 0, a strip marker, the quality and the block data, and last the end marker.
 * The map holds one byte per 8x8 tile; the strip walk asks it about the block it stands on and
 * then skips the block, splits it into tiles or reads a block type. All steps share one bit
 * reader, so a step that takes a bit too many or too few spoils whatever follows.
 */
#include "VORTA_Decoder.h"

#include <algorithm>

namespace ZyrCodec {

uint32_t VORTA_Decoder::decode_image(uint32_t width, uint32_t height, const uint8_t* data,
                                     size_t length, uint32_t* const* rows)
{
    // An error kept from an earlier call is returned again before anything is read.
    if (m_state > NoBuffers) {
        return m_state;
    }
    if (assign_buffers(width, height, rows) != Ready) {
        return m_state;
    }
    start(data, length);
    if (m_reader.bits(9) != kStartMarker) {
        // This status is not stored in m_state, so unlike the errors below it does not block a
        // later call.
        return kBadStartMarker;
    }
    const uint32_t mode = m_reader.bits(2);
    m_use_activity_map = mode != 2 ? 1 : 0;
    const VORTA_Block update(width, height);
    decode_activity(mode, update);
    if (mode != 0) {
        // 220 ends in two zero bits and bytes past the end read as zero, so a cut stream can still
        // match. The failure flag must therefore be asked after the read; the same holds for the
        // end marker.
        if (m_reader.bits(9) != kStripMarker || streamFailed()) {
            m_state = StreamError;
            return m_state;
        }
        const uint32_t q = m_reader.bits(7);
        // Seven bits can hold up to 127, hence the range check.
        if (q != m_quality) {
            if (q > 100) {
                m_state = QualityOutOfRange;
                return m_state;
            }
            set_quality(0, q);
        }
        decode_strip(update);
    }
    if (streamFailed() || m_reader.bits(9) != kEndMarker || streamFailed()) {
        m_state = StreamError;
        return m_state;
    }
    return Ready;
}

void VORTA_Decoder::decode_activity(uint32_t mode, const VORTA_Block& block)
{
    const uint32_t cols = (block.width + 7) / 8;
    const uint32_t rows = (block.height + 7) / 8;
    // The fill with ones matters in mode 2 too: block_activity ignores the map there, but
    // subdivide_block still looks up its tiles in it.
    if (mode != 1) {
        const uint8_t value = mode != 0 ? 1 : 0;
        for (uint32_t r = 0; r < rows; ++r) {
            std::fill(activityRow(r), activityRow(r) + cols, value);
        }
        return;
    }
    // A run counts tiles up to and including the next wrong guess: 3 means two tiles as predicted
    // and the third inverted.
    uint32_t run = decode_0(3);
    for (uint32_t r = 0; r < rows; ++r) {
        uint8_t* row = activityRow(r);
        const uint8_t* aboveRow = r > 0 ? activityRow(r - 1) : nullptr;
        for (uint32_t c = 0; c < cols; ++c) {
            uint8_t p;
            if (r == 0) {
                p = c == 0 ? 0 : row[c - 1];
            } else {
                const uint8_t above = aboveRow[c];
                const uint8_t left = c == 0 ? above : row[c - 1];
                const uint8_t aboveLeft = c == 0 ? above : aboveRow[c - 1];
                // If left differs from above-left, left is repeated, otherwise above. With
                // above-left 0, left 0 and above 1 the guess is 1.
                p = left != aboveLeft ? left : above;
            }
            if (--run == 0) {
                row[c] = uint8_t(1 - p);
                // No run follows the last tile; reading one would take bits of the strip marker.
                if (!(r + 1 == rows && c + 1 == cols)) {
                    run = decode_0(3);
                }
            } else {
                row[c] = p;
            }
        }
        if (streamFailed()) {
            return;
        }
    }
}

// Returns 0 if no tile of the block is active, 2 if all are and 1 for a mix. Sizes round up, so a
// block 20 pixels high covers 3 tile rows.
uint32_t VORTA_Decoder::block_activity(const VORTA_Block& block)
{
    if (m_use_activity_map == 0) {
        return 2;
    }
    const uint32_t tileRows = (block.height + 7) / 8;
    if (tileRows == 0) {
        return 1;
    }
    const uint32_t firstCol = block.x / 8;
    const uint32_t tileCols = (block.width + 7) / 8;
    uint32_t active = 0;
    for (uint32_t r = block.y / 8; r < block.y / 8 + tileRows; ++r) {
        const uint8_t* row = activityRow(r) + firstCol;
        for (uint32_t c = 0; c < tileCols; ++c) {
            active += row[c] != 0 ? 1 : 0;
        }
    }
    if (active == 0) {
        return 0;
    }
    return active == tileRows * tileCols ? 2 : 1;
}

// Low strips get flatter blocks of the same area: heights above 16 give 32x32, 9 to 16 give 64x16,
// and 8 or less give 128x8.
void VORTA_Decoder::strip_block_size(uint32_t height, uint32_t& bw, uint32_t& bh)
{
    bh = 32;
    bw = 32;
    if (2 * height <= 32) {
        do {
            bh /= 2;
            bw *= 2;
        } while (2 * height <= bh && bh > 8);
    }
}

void VORTA_Decoder::decode_strip(const VORTA_Block& update)
{
    uint32_t bw = 0;
    uint32_t bh = 0;
    strip_block_size(update.height, bw, bh);
    VORTA_Block row(update.width, bh, update);
    const uint32_t right = update.x + update.width;
    for (;;) {
        VORTA_Block block(bw, bh, row);
        const uint32_t w = block.width;
        const bool lastInRow = block.x + w >= right;
        uint32_t advance = w;
        switch (block_activity(block)) {
        case 0:
            break;
        case 1:
            subdivide_block(block);
            break;
        default: {
            const uint32_t kind = m_reader.bits(2);
            if (kind == 0) {
                // The last block of a row has nothing to its right to merge with, so one bit is
                // enough. Elsewhere n is the width in blocks, and 0 asks for tiles.
                const uint32_t n = lastInRow ? m_reader.bit() : decode_1(1);
                if (n == 0) {
                    subdivide_block(block);
                } else {
                    // The 64-bit product cannot wrap for a huge n before it is cut to the row: w
                    // 32 and n 5 with 136 pixels left give 136, not 160.
                    advance = uint32_t(std::min<uint64_t>(uint64_t(w) * n, right - block.x));
                    block.width = advance;
                    decode_general_block(block);
                }
            } else if (kind == 3) {
                decode_3_color_block(block);
            } else {
                // Here n counts the extra blocks, so 0 means one block. Merged blocks are not
                // looked up in the activity map.
                if (!lastInRow) {
                    const uint32_t n = decode_1(1);
                    advance = uint32_t(
                        std::min<uint64_t>(uint64_t(w) * (uint64_t(n) + 1), right - block.x));
                    block.width = advance;
                }
                if (kind == 1) {
                    decode_1_color_block(block);
                } else {
                    decode_2_color_block(block);
                }
            }
            break;
        }
        }
        if (streamFailed()) {
            return;
        }
        // advance includes merged blocks, so the next block starts behind them. The walk ends when
        // the row can neither be shortened nor moved down.
        if (!row.shorten(advance) && !row.move_down()) {
            return;
        }
    }
}

} // namespace ZyrCodec
