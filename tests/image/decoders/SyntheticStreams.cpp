/*
 * Writes random but decodable NC and Vorta streams by playing the sender: each synthesiser draws
 * choices from a seeded generator and codes them at once. Because code lengths and meanings depend
 * on earlier values, the writers keep the same running state as a decoder, such as the adaptive
 * order in NC and the palette and channel parameters in Vorta. The order of draws and writes is
 * therefore part of the format. NC spreads its codes over three bit streams that are joined at the
 * end, while Vorta uses a single one.
 */
#include "SyntheticStreams.h"

#include "BitWriter.h"
#include "VORTA_Base.h"
#include "VORTA_Block.h"
#include "VORTA_Decoder.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace DecoderTests {

namespace {

using ZyrCodec::VORTA_Base;
using ZyrCodec::VORTA_Block;

// Each draw advances the one engine, so adding, removing or reordering a call changes everything
// drawn after it for the same seed. The standard fixes the engine's output but not the
// distribution's, so a seed can give other streams with another standard library.
class Dice
{
public:
    explicit Dice(uint32_t seed) : m_engine(seed) {}
    // A number from lo to hi, both included.
    uint32_t operator()(uint32_t lo, uint32_t hi)
    {
        return std::uniform_int_distribution<uint32_t>(lo, hi)(m_engine);
    }
    bool chance(uint32_t percent) { return (*this)(0, 99) < percent; }

private:
    std::mt19937 m_engine;
};

// ---- NC -------------------------------------------------------------------

class NcSynthesiser
{
public:
    NcSynthesiser(int width, int height, uint32_t seed) : m_dice(seed), m_w(width), m_h(height) {}

    // The writers start empty and are only appended to, so one object makes one payload.
    std::vector<uint8_t> build()
    {
        m_block.bit(0);
        m_block.orderK(8, uint32_t(m_w));
        m_block.orderK(8, uint32_t(m_h));
        m_block.orderK(8, m_dice(30, 90));
        const int cols = (m_w + 7) / 8;
        const int rows = (m_h + 7) / 8;
        const int blocks = cols * rows;
        // Runs: a first (possibly empty) skipped run, then alternating runs.
        std::vector<bool> coded;
        // The first run counts skipped blocks and may be empty, so its length is written as it is.
        // Later runs cover at least one block and are written minus 1, starting with a coded run.
        // The last run may pass the end: with 6 blocks, first = 1 and r = 7 give 9 entries, of
        // which 6 are read.
        uint32_t first = m_dice.chance(50) ? 0 : m_dice(1, 4);
        m_run.orderK(0, first);
        coded.insert(coded.end(), first, false);
        bool state = false;
        while (int(coded.size()) < blocks) {
            state = !state;
            const uint32_t r = state ? m_dice(0, 12) : m_dice(0, 3);
            m_run.orderK(0, r);
            coded.insert(coded.end(), r + 1, state);
        }
        int index = 0;
        // Skipped blocks write nothing but still advance index, which must stay in step with the
        // raster order of the runs. Palette blocks need the size cut at the edges, since they code
        // pixel by pixel; transform blocks are coded as full 8x8 blocks.
        for (int y = 0; y < m_h; y += 8) {
            for (int x = 0; x < m_w; x += 8, ++index) {
                if (!coded[size_t(index)]) {
                    continue;
                }
                const int bw = std::min(8, m_w - x);
                const int bh = std::min(8, m_h - y);
                if (m_dice.chance(55)) {
                    paletteBlock(bw * bh);
                } else {
                    transformBlock();
                }
            }
        }
        return ncPayload(m_block, m_coefficients, m_run);
    }

private:
    void paletteBlock(int pixels)
    {
        m_block.bit(0);
        if (m_dice.chance(15)) {
            m_block.orderK(0, 0); // no palette
            return;
        }
        const uint32_t m = m_dice(1, 12);
        m_block.orderK(0, m);
        static const int kSizes[] = {1, 4, 6};
        const int k = kSizes[m_dice(0, 2)];
        // The palette size is unary, k - 1 ones and a zero: 4 colours give 1110, a single colour
        // just 0.
        for (int i = 1; i < k; ++i) {
            m_block.bit(1);
        }
        m_block.bit(0);
        for (int i = 0; i < k; ++i) {
            if (m_dice.chance(50)) {
                m_block.bit(0);
                m_block.bits(m_dice(0, 0xFFFFFF), 24);
            } else {
                m_block.bit(1);
                // The upper limit falls by one with each entry, from 19 for the first to 14 for
                // the sixth.
                m_block.orderK(1, m_dice(0, uint32_t(19 - i)));
            }
        }
        // A countdown of c lets c pixels pass without a code. With m = 3 it starts at 2, pixels 0
        // and 1 write nothing, and pixel 2 writes an index and the next countdown. A single-colour
        // palette needs no index bits, but its countdowns are still written.
        int64_t countdown = int64_t(m) - 1;
        for (int p = 0; p < pixels; ++p) {
            if (countdown <= 0) {
                if (k == 4) {
                    m_block.bits(m_dice(0, 3), 2);
                } else if (k == 6) {
                    m_block.bits(m_dice(0, 7), 3);
                }
                countdown = m_dice(0, 12);
                m_block.orderK(0, uint32_t(countdown));
            } else {
                --countdown;
            }
        }
    }

    // The write side of PortableNcCore::dct_decode: adapt and first must change here exactly as
    // they do there, or the codes that follow are read with the wrong order.
    void transformBlock()
    {
        m_block.bit(1);
        m_block.bit(m_dice(0, 1));
        for (int plane = 0; plane < 3; ++plane) {
            const uint32_t n = m_dice.chance(10) ? 64 : m_dice(0, 20);
            m_coefficients.orderK(1, n);
            unsigned adapt = 0;
            uint32_t first = 1;
            // For n = 0 the start value wraps round, and the test of n keeps the loop from
            // running.
            for (uint32_t s = n - 1; n > 0 && s >= 1; --s) {
                // While first is 1 the smallest magnitude is 1, because m - first would wrap for
                // 0. Later a zero is allowed; it lowers the order and has no sign bit.
                const uint32_t m = m_dice.chance(30) ? (first ? 1 : 0) : m_dice(1, 40);
                m_coefficients.orderK(adapt, m - first);
                if (m == 0) {
                    adapt >>= 1;
                    continue;
                }
                m_coefficients.bit(m_dice(0, 1));
                adapt = (unsigned(31 - __builtin_clz(m)) + adapt + 1) >> 1;
                first = 0;
            }
            if (n >= 1) {
                // When no nonzero magnitude came before, the DC difference cannot be 0 either, so
                // the draw starts at first.
                const uint32_t d = m_dice(first, 6);
                m_coefficients.orderK(adapt, d - first);
                if (d != 0) {
                    m_coefficients.bit(m_dice(0, 1));
                }
            }
        }
    }

    Dice m_dice;
    int m_w;
    int m_h;
    BitWriter m_block;
    BitWriter m_coefficients;
    BitWriter m_run;
};

// ---- Vorta -----------------------------------------------------------------

class VortaSynthesiser
{
public:
    VortaSynthesiser(int width, int height, uint32_t seed, uint32_t mode)
        : m_dice(seed), m_w(uint32_t(width)), m_h(uint32_t(height)), m_mode(mode),
          m_cols((m_w + 7) / 8), m_rows((m_h + 7) / 8), m_map(size_t(m_cols) * m_rows, 1)
    {
        // Palette indices and colour differences refer to this list, so it must start out as the
        // decoder's does.
        std::copy(std::begin(VORTA_Base::FirstPalette), std::end(VORTA_Base::FirstPalette),
                  m_palette);
    }

    std::vector<uint8_t> build()
    {
        m_out.bits(ZyrCodec::VORTA_Decoder::kStartMarker, 9);
        m_out.bits(m_mode, 2);
        if (m_mode == 1) {
            activityMap();
        }
        // Mode 0 gives only the start marker, the mode and the end marker. Only mode 1 has a map;
        // in the others all tiles stay active, as the constructor set them.
        if (m_mode != 0) {
            m_out.bits(ZyrCodec::VORTA_Decoder::kStripMarker, 9);
            m_out.bits(m_dice(40, 95), 7);
            strip();
        }
        m_out.bits(ZyrCodec::VORTA_Decoder::kEndMarker, 9);
        return m_out.bytes();
    }

private:
    uint8_t& tile(uint32_t c, uint32_t r) { return m_map[size_t(r) * m_cols + c]; }

    void activityMap()
    {
        // Rectangles of inactive tiles on an active background.
        for (uint32_t i = 0; i < 1 + m_cols * m_rows / 40; ++i) {
            const uint32_t c0 = m_dice(0, m_cols - 1);
            const uint32_t r0 = m_dice(0, m_rows - 1);
            const uint32_t c1 = std::min(m_cols, c0 + m_dice(1, 9));
            const uint32_t r1 = std::min(m_rows, r0 + m_dice(1, 5));
            for (uint32_t r = r0; r < r1; ++r) {
                for (uint32_t c = c0; c < c1; ++c) {
                    tile(c, r) = 0;
                }
            }
        }
        // The map is coded as distances between wrong predictions. since includes the current
        // tile, so a distance is at least 1 and 0 is free to mean that no more follow. For one row
        // of tiles 1 1 0 the codes are 1 and 2, and no 0 is needed because the last tile was
        // itself a miss; for 1 1 1 they are 1 and 0.
        uint32_t since = 0;
        bool pendingEnd = true;
        for (uint32_t r = 0; r < m_rows; ++r) {
            for (uint32_t c = 0; c < m_cols; ++c) {
                uint8_t p;
                if (r == 0) {
                    p = c == 0 ? 0 : tile(c - 1, 0);
                } else {
                    const uint8_t above = tile(c, r - 1);
                    const uint8_t left = c == 0 ? above : tile(c - 1, r);
                    const uint8_t aboveLeft = c == 0 ? above : tile(c - 1, r - 1);
                    // If the left tile differs from the one above it, a horizontal edge is assumed
                    // to continue and left is used, otherwise above. In column 0 both neighbours
                    // are set to above, so above is the prediction.
                    p = left != aboveLeft ? left : above;
                }
                ++since;
                if (tile(c, r) != p) {
                    m_out.code0(3, since);
                    since = 0;
                    pendingEnd = !(r + 1 == m_rows && c + 1 == m_cols);
                }
            }
        }
        if (pendingEnd) {
            m_out.code0(3, 0);
        }
    }

    // Returns 0 when no tile under the block is active, 2 when all are and 1 for a mixture. Mode 2
    // skips the count, since its map has no inactive tiles.
    uint32_t blockActivity(const VORTA_Block& b)
    {
        if (m_mode == 2) {
            return 2;
        }
        uint32_t active = 0;
        uint32_t total = 0;
        for (uint32_t r = b.y / 8; r < b.y / 8 + (b.height + 7) / 8; ++r) {
            for (uint32_t c = b.x / 8; c < b.x / 8 + (b.width + 7) / 8; ++c) {
                active += tile(c, r) ? 1 : 0;
                ++total;
            }
        }
        return active == 0 ? 0 : active == total ? 2 : 1;
    }

    // Walks the update in rows of blocks. A block without active tiles writes nothing, a mixed one
    // goes straight to its tiles, and a fully active one first writes a 2-bit kind. advance is the
    // width consumed, which grows when one code covers several blocks.
    void strip()
    {
        uint32_t bw = 0;
        uint32_t bh = 0;
        ZyrCodec::VORTA_Decoder::strip_block_size(m_h, bw, bh);
        const VORTA_Block update(m_w, m_h);
        VORTA_Block row(m_w, bh, update);
        for (;;) {
            VORTA_Block block(bw, bh, row);
            const uint32_t w = block.width;
            const bool last = block.x + w >= m_w;
            uint32_t advance = w;
            switch (blockActivity(block)) {
            case 0:
                break;
            case 1:
                subdivide(block);
                break;
            default: {
                const uint32_t kind = m_dice(0, 3);
                m_out.bits(kind, 2);
                if (kind == 0) {
                    // Here n counts the blocks covered, with 0 meaning subdivision. The last block
                    // of a row has no neighbour to join, so one bit is enough.
                    const uint32_t n = last ? m_dice(0, 1) : m_dice(0, 2);
                    if (last) {
                        m_out.bit(n);
                    } else {
                        m_out.code1(1, n);
                    }
                    if (n == 0) {
                        subdivide(block);
                    } else {
                        // The joined width is cut at the right edge: with w = 32, n = 2 and x =
                        // 224 in a width of 257 it is min(64, 33) = 33. block.width must be set
                        // before the contents are written, because tile walks and pixel counts use
                        // it.
                        advance = std::min(w * n, m_w - block.x);
                        block.width = advance;
                        transformBlock(block);
                    }
                } else if (kind == 3) {
                    threeColour(block);
                } else {
                    if (!last) {
                        const uint32_t n = m_dice(0, 2);
                        m_out.code1(1, n);
                        // For these kinds n counts the additional blocks, so n = 0 covers the
                        // block alone.
                        advance = std::min(w * (n + 1), m_w - block.x);
                        block.width = advance;
                    }
                    if (kind == 1) {
                        singleColour();
                    } else {
                        twoColour(block);
                    }
                }
                break;
            }
            }
            // move_down is tried only once shorten has returned false, and the strip ends when
            // both have.
            if (!row.shorten(advance) && !row.move_down()) {
                return;
            }
        }
    }

    void subdivide(const VORTA_Block& block)
    {
        VORTA_Block t(8, 8, block);
        do {
            if (tile(t.x / 8, t.y / 8) == 0) {
                // In a do-while loop, continue goes to the condition, so next_tile still moves on.
                continue;
            }
            const uint32_t kind = m_dice(0, 8);
            m_out.code1(1, kind);
            switch (kind) {
            case 0:
                transformBlock(t);
                break;
            case 1:
                singleColour();
                break;
            case 2:
                twoColour(t);
                break;
            case 3:
                threeColour(t);
                break;
            default:
                // Kinds 4 to 8 are also the number of colours that graphics writes.
                graphics(t, kind);
                break;
            }
        } while (t.next_tile());
    }

    // Either reuses a palette colour or codes a new one as differences from a palette entry. Both
    // ways put the colour at index 0, and later indices count from that new order. Reusing index 2
    // of A B C D gives C A B D, so only the entries before it move.
    void colourVector()
    {
        if (m_dice.chance(50)) {
            const uint32_t i = m_dice(0, 16);
            m_out.bit(1);
            m_out.code1(2, i);
            const uint32_t colour = m_palette[i];
            for (uint32_t j = i; j >= 1; --j) {
                m_palette[j] = m_palette[j - 1];
            }
            m_palette[0] = colour;
            return;
        }
        const uint32_t i = m_dice(0, 16);
        m_out.bit(0);
        m_out.code1(1, i);
        uint32_t colour = 0;
        for (unsigned shift = 0; shift <= 16; shift += 8) {
            const int from = int((m_palette[i] >> shift) & 0xFF);
            const int to = m_dice.chance(50) ? std::clamp(from + int(m_dice(0, 20)) - 10, 0, 255)
                                             : int(m_dice(0, 255));
            // Channels go from the lowest byte up, each as a distance and, if that is not 0, a
            // sign bit with 1 for downwards: from 100 to 93 writes 7 and then 1.
            m_out.code0(1, uint32_t(std::abs(to - from)));
            if (to != from) {
                m_out.bit(to < from ? 1 : 0);
            }
            colour |= uint32_t(to) << shift;
        }
        // A new colour pushes out the entry at index 16. The ranges overlap, so the copy has to
        // run from the back.
        std::copy_backward(m_palette, m_palette + 16, m_palette + 17);
        m_palette[0] = colour;
    }

    void singleColour()
    {
        const bool fresh = m_dice.chance(60);
        m_out.bit(fresh ? 1 : 0);
        if (fresh) {
            colourVector();
        }
    }

    // Run-length codes over the predictor: replacementBits bits per replaced pixel.
    void runs(const VORTA_Block& b, unsigned k, unsigned replacementBits, uint32_t colours)
    {
        const uint32_t pixels = b.width * b.height;
        uint32_t pos = 0;
        // There are three ways to stop: a run of 0, a run that would pass the last pixel, or a run
        // that ends exactly on it. With 64 pixels and pos = 60, r = 4 still writes its replacement
        // and ends, while r = 5 ends without one.
        for (;;) {
            const uint32_t r = m_dice.chance(3) ? 0 : m_dice(1, 14);
            m_out.code1(k, r);
            if (r == 0 || pos + r > pixels) {
                return;
            }
            pos += r;
            if (replacementBits != 0) {
                m_out.bits(colours ? m_dice(0, colours - 1) : m_dice(0, 1), replacementBits);
            }
            if (pos == pixels) {
                return;
            }
        }
    }

    void twoColour(const VORTA_Block& b)
    {
        const bool header = m_dice.chance(50);
        m_out.bit(header ? 1 : 0);
        if (header) {
            for (int i = 0; i < 2; ++i) {
                const bool fresh = m_dice.chance(70);
                m_out.bit(fresh ? 1 : 0);
                if (fresh) {
                    colourVector();
                }
            }
        }
        // No replacement bits are needed, since with two colours a wrong prediction leaves only
        // the other one.
        runs(b, 2, 0, 0);
    }

    void threeColour(const VORTA_Block& b)
    {
        for (int i = 0; i < 3; ++i) {
            colourVector();
        }
        runs(b, 2, 1, 0);
    }

    void graphics(const VORTA_Block& b, uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i) {
            colourVector();
        }
        // Four colours fit in 2 index bits, five to eight need 3. Passing n keeps the drawn index
        // below the number of colours.
        runs(b, 1, n < 5 ? 2 : 3, n);
    }

    // Each 8x8 tile starts with a mode code, 0, 100, 11 or 101 in binary, none of which begins
    // another. The channels then follow one after the other, and their code parameters persist
    // across tiles and blocks for the whole stream.
    void transformBlock(const VORTA_Block& block)
    {
        VORTA_Block t(8, 8, block);
        do {
            const uint32_t mode = m_dice(0, 9);
            int tileMode = 0;
            if (mode < 5) {
                m_out.bit(0); // mode 0, normal tables
            } else if (mode < 7) {
                m_out.bits(0x4, 3); // mode 0, alternate tables
            } else if (mode < 9) {
                m_out.bits(0x3, 2); // DC only
                tileMode = 1;
            } else {
                m_out.bits(0x5, 3); // repeat DC
                tileMode = 2;
            }
            for (Channel& ch : m_channels) {
                // Repeating the DC writes nothing for the channel but resets both parameters,
                // which changes how the next tile is coded.
                if (tileMode == 2) {
                    ch.dcBits = 0;
                    ch.zzBits = 0;
                    continue;
                }
                const uint32_t dc = m_dice(0, 12);
                m_out.code1(ch.dcBits, dc);
                // The size class of this DC value picks the parameter for the channel's next one,
                // so it is updated only after the value is written.
                ch.dcBits = VORTA_Base::DCCodeBits[VORTA_Base::category(dc)];
                if (dc != 0) {
                    m_out.bit(m_dice(0, 1));
                }
                if (tileMode == 1) {
                    ch.zzBits = 0;
                    continue;
                }
                // The flag for a channel without AC values exists only while zzBits is 0. When it
                // is set, zzBits stays 0, so the next tile has the flag again unless it is DC only
                // or repeats the DC.
                if (ch.zzBits == 0) {
                    const bool none = m_dice.chance(25);
                    m_out.bit(none ? 1 : 0);
                    if (none) {
                        continue;
                    }
                }
                // Three bands of up to 21 values make the 63 AC positions, written from the
                // highest band down. The length of band 2 sets zzBits at once, so bands 1 and 0
                // already use the new parameter, and so does the next tile.
                for (int band = 2; band >= 0; --band) {
                    const uint32_t length = m_dice.chance(10) ? 21 : m_dice(0, 8);
                    m_out.code1(ch.zzBits, length);
                    if (band == 2) {
                        ch.zzBits = VORTA_Base::ZZCodeBits[VORTA_Base::category(length)];
                    }
                    uint32_t older = 0;
                    uint32_t newer = 0;
                    for (uint32_t p = length; p >= 1; --p) {
                        uint32_t m;
                        // The first value of a band is nonzero, because the length would otherwise
                        // be shorter, and so it is written minus 1. Later values may be 0 and take
                        // their parameter from the size classes of the two before them, which
                        // start at 0 in each band.
                        if (p == length) {
                            m = m_dice(1, 30);
                            m_out.code1(0, m - 1);
                        } else {
                            m = m_dice.chance(40) ? 0 : m_dice(1, 20);
                            m_out.code1(VORTA_Base::ACCodeBits[older][newer], m);
                        }
                        older = newer;
                        newer = VORTA_Base::category(m);
                        if (m != 0) {
                            m_out.bit(m_dice(0, 1));
                        }
                    }
                }
            }
        } while (t.next_tile());
    }

    struct Channel
    {
        uint32_t dcBits = 0;
        uint32_t zzBits = 0;
    };

    // Members are initialised in this order, and m_cols, m_rows and m_map are computed from those
    // above them, so the order must be kept.
    Dice m_dice;
    uint32_t m_w;
    uint32_t m_h;
    uint32_t m_mode;
    uint32_t m_cols;
    uint32_t m_rows;
    std::vector<uint8_t> m_map;
    uint32_t m_palette[17] = {};
    Channel m_channels[3];
    BitWriter m_out;
};

} // namespace

std::vector<uint8_t> syntheticNcPayload(int width, int height, uint32_t seed)
{
    return NcSynthesiser(width, height, seed).build();
}

std::vector<uint8_t> syntheticVortaStream(int width, int height, uint32_t seed, uint32_t mode)
{
    return VortaSynthesiser(width, height, seed, mode).build();
}

} // namespace DecoderTests
