#include "BitWriter.h"
#include "NcQuantiser.h"
#include "NcTestCores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>
#include <random>

using namespace ZyrCodec;
using DecoderTests::BitWriter;
using DecoderTests::OpenNcCore;
using DecoderTests::PortableNcCore;

TEST(NcQuantiser, still_tables_match_the_check_values)
{
    int32_t tables[4][64];
    NcQuantiser::buildStill(65, tables);
    EXPECT_EQ(std::vector<int32_t>(tables[0], tables[0] + 5),
              (std::vector<int32_t>{2431143, 2702859, 4151437, 3861227, 4923064}));
    EXPECT_EQ(std::vector<int32_t>(tables[2], tables[2] + 5),
              (std::vector<int32_t>{2431143, 1716101, 3075138, 2860168, 3646714}));
    NcQuantiser::buildStill(101, tables);
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(std::vector<int32_t>(tables[t], tables[t] + 5),
                  (std::vector<int32_t>{262144, 246723, 331584, 246723, 262144}))
            << t;
    }
    EXPECT_EQ(0, std::memcmp(tables[0], tables[2], sizeof tables[0]));
}

TEST(NcQuantiser, formula_switches_between_quality_49_and_50_and_extremes_stay_defined)
{
    // s = 100 at quality 49 and s = 102 at quality 50: the DC steps differ in
    // that direction (a larger s, a larger step).
    int32_t at49[4][64];
    int32_t at50[4][64];
    NcQuantiser::buildStill(49, at49);
    NcQuantiser::buildStill(50, at50);
    EXPECT_LT(at49[0][0], at50[0][0]);
    int32_t extreme[4][64];
    NcQuantiser::buildStill(0, extreme); // entries beyond int32 saturate
    EXPECT_EQ(extreme[1][54], INT32_MAX);
    EXPECT_EQ(extreme[1][55], INT32_MAX);
    EXPECT_EQ(extreme[1][62], INT32_MAX);
    NcQuantiser::buildStill(1000000, extreme);
    int32_t video[2][64];
    NcQuantiser::buildVideo(65, video);
    EXPECT_GT(video[0][1], 0);
}

namespace {

// The samples the inverse transform makes of the given coefficients (the
// others zero), by the reference kind.
std::vector<short> inverseOf(std::initializer_list<std::pair<int, short>> coefficients)
{
    alignas(16) short c[64] = {};
    for (const auto& [p, v] : coefficients) {
        c[p] = v;
    }
    alignas(16) short samples[64];
    PortableNcCore::inverse(c, samples);
    return std::vector<short>(samples, samples + 64);
}

// Decodes one plane from the coefficient stream by the SSE2 kind.
std::vector<short> decodePlane(OpenNcCore& core, const BitWriter& coefficients, short& predictor)
{
    const std::vector<uint8_t> bytes = coefficients.words();
    core.dct_reset(bytes.data(), int(bytes.size()));
    alignas(16) short out[64];
    EXPECT_TRUE(core.dct_decode(out, core.qtable(0, 0), &predictor));
    return std::vector<short>(out, out + 64);
}

} // namespace

TEST(NcCoefficients, decodes_the_documented_plane)
{
    BitWriter coefficients;
    coefficients.text("011 | 000100 | 1 | 010 | 0 | 011 | 0");
    OpenNcCore core;
    short predictor = 0;
    EXPECT_EQ(decodePlane(core, coefficients, predictor), inverseOf({{0, 111}, {1, 87}, {8, -217}}));
    EXPECT_EQ(predictor, 3);
}

TEST(NcCoefficients, empty_plane_reads_two_bits_and_keeps_the_predictor)
{
    BitWriter coefficients;
    coefficients.text("10 | 10");
    const std::vector<uint8_t> bytes = coefficients.words();
    OpenNcCore core;
    core.dct_reset(bytes.data(), int(bytes.size()));
    short predictor = 7;
    alignas(16) short out[64];
    ASSERT_TRUE(core.dct_decode(out, core.qtable(0, 0), &predictor));
    EXPECT_EQ(predictor, 7);
    // A flat block of (predictor x table[0]) >> 16.
    EXPECT_EQ(std::vector<short>(out, out + 64), std::vector<short>(64, short((7 * 2431143) >> 16)));
    // The next plane starts right after the two bits: another empty one.
    ASSERT_TRUE(core.dct_decode(out, core.qtable(0, 0), &predictor));
    EXPECT_EQ(out[63], short((7 * 2431143) >> 16));
}

TEST(NcCoefficients, magnitude_two_adds_an_eighth_and_three_a_quarter)
{
    for (uint32_t m : {2u, 3u}) {
        BitWriter coefficients;
        coefficients.orderK(1, 2);     // n = 2: one AC position (scan 1, natural 1)
        coefficients.orderK(0, m - 1); // magnitude m
        coefficients.bit(0);
        coefficients.orderK(1, 0); // DC difference 0 (first is 0 now)
        OpenNcCore core;
        short predictor = 0;
        const int32_t q = core.qtable(0, 0)[1];
        EXPECT_EQ(decodePlane(core, coefficients, predictor),
                  inverseOf({{1, short((q * int32_t(m) + (q >> (m > 2 ? 2 : 3))) >> 16)}}))
            << m;
    }
}

namespace {

// One plane's codes with random magnitudes (up to 2^bits - 1) and signs, as a
// sender writes them.
void randomPlane(BitWriter& out, std::mt19937& random, unsigned bits)
{
    const uint32_t n = random() % 3 == 0 ? 64 : random() % 65;
    out.orderK(1, n);
    unsigned adapt = 0;
    uint32_t first = 1;
    for (uint32_t s = n; s-- > 1;) {
        const uint32_t m = random() % 4 == 0 ? (first ? 1 : 0) : 1 + random() % ((1u << bits) - 1);
        out.orderK(adapt, m - first);
        if (m == 0) {
            adapt >>= 1;
            continue;
        }
        out.bit(random() & 1);
        adapt = (unsigned(31 - __builtin_clz(m)) + adapt + 1) >> 1;
        first = 0;
    }
    if (n >= 1) {
        const uint32_t d = first + random() % 200;
        out.orderK(adapt, d - first);
        if (d != 0) {
            out.bit(random() & 1);
        }
    }
}

} // namespace

// The SSE2 kind against the plain reference kind, on transform blocks of
// random coefficients, small and large (the 16-bit sums then wrap): the same
// samples and the same pixels, at every quality and both table selections.
TEST(NcTransform, sse2_kind_matches_the_reference_on_random_blocks)
{
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        BitWriter block;
        block.bit(round & 1); // select
        BitWriter coefficients;
        for (int plane = 0; plane < 3; ++plane) {
            randomPlane(coefficients, random, round % 3 == 0 ? 14 : 6);
        }
        const std::vector<uint8_t> b = block.words();
        const std::vector<uint8_t> c = coefficients.words();
        OpenNcCore sse2;
        PortableNcCore reference;
        const int quality = int(random() % 102);
        sse2.dct_quality(quality);
        reference.dct_quality(quality);
        sse2.startBlockStream(b);
        reference.startBlockStream(b);
        sse2.dct_reset(c.data(), int(c.size()));
        reference.dct_reset(c.data(), int(c.size()));
        uint32_t a[80];
        uint32_t r[80];
        std::fill(std::begin(a), std::end(a), 0xDEADBEEFu);
        std::fill(std::begin(r), std::end(r), 0xDEADBEEFu);
        ASSERT_TRUE(sse2.dct_block(a, 10, 8, 8)) << round;
        ASSERT_TRUE(reference.dct_block(r, 10, 8, 8)) << round;
        ASSERT_EQ(0, std::memcmp(a, r, sizeof a)) << round;
    }
}

TEST(NcTransform, converts_the_documented_colours)
{
    // Quality 101: every table starts with 262144, so a DC-only plane of
    // predictor d is a flat block of samples 4d.
    struct Case
    {
        int y, cb, cr;
        uint32_t pixel;
    };
    const Case cases[] = {
        {0, 0, 0, 0x00808080u}, {3200, 0, 4800, 0x00FF78E4u}, {-4096, 0, 0, 0x00000000u}};
    for (const Case& c : cases) {
        BitWriter coefficients;
        for (int sample : {c.y, c.cb, c.cr}) {
            const int d = sample / 4;
            if (d == 0) {
                coefficients.orderK(1, 0);
                continue;
            }
            coefficients.orderK(1, 1);
            coefficients.orderK(0, uint32_t(std::abs(d) - 1));
            coefficients.bit(d < 0);
        }
        BitWriter block;
        block.bit(0);
        OpenNcCore core;
        core.dct_quality(101);
        core.startBlockStream(block.words());
        const std::vector<uint8_t> bytes = coefficients.words();
        core.dct_reset(bytes.data(), int(bytes.size()));
        uint32_t out[64];
        ASSERT_TRUE(core.dct_block(out, 8, 8, 8));
        for (uint32_t p : out) {
            EXPECT_EQ(p, c.pixel) << c.y << " " << c.cr;
        }
    }
}

TEST(NcPlanes, decodes_flat_planes_with_the_video_tables)
{
    // Quality byte 65, then per 8x8 block one plane with n = 1 and a DC
    // difference: first block +1, second block +0 (n = 0 keeps it).
    BitWriter coefficients;
    coefficients.bits(65, 8);
    coefficients.orderK(1, 1); // n = 1
    coefficients.orderK(0, 0); // DC difference 1 (coded minus 1)
    coefficients.bit(0);
    coefficients.orderK(1, 0); // n = 0: same predictor
    const std::vector<uint8_t> stream = coefficients.bytes();
    OpenNcCore core;
    std::vector<uint8_t> bytes(16 * 3, 0xEE);
    NcBaseDecoder::plane_t plane;
    plane.data = bytes.data();
    plane.width = 12;
    plane.height = 3;
    plane.step = 1;
    plane.stride = 16;
    int length = int(stream.size());
    ASSERT_EQ(core.decode_planes(&plane, 1, stream.data(), length), NcBaseDecoder::Decoded);
    int32_t video[2][64];
    NcQuantiser::buildVideo(65, video);
    const int sample = (video[0][0] >> 16); // predictor 1 x table[0] >> 16
    const uint8_t expected = uint8_t(std::clamp((sample >> 3) + 128, 0, 255));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(bytes[size_t(y) * 16 + size_t(x)], x < 12 ? expected : 0xEE) << x << "," << y;
        }
    }
    int one = 1;
    EXPECT_NE(core.decode_planes(&plane, 1, stream.data(), one), NcBaseDecoder::Decoded);
}
