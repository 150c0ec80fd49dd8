#include "BitWriter.h"
#include "NcBaseDecoder.h"
#include "NcQuantiser.h"
#include "NcTransform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace ZyrCodec;
using DecoderTests::BitWriter;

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

TEST(NcCoefficients, decodes_the_documented_plane)
{
    BitWriter coefficients;
    coefficients.text("011 | 000100 | 1 | 010 | 0 | 011 | 0");
    const std::vector<uint8_t> bytes = coefficients.words();
    NcBaseDecoder decoder;
    decoder.startCoefficients({bytes.data(), bytes.size()});
    int16_t predictor = 0;
    ASSERT_TRUE(decoder.decodeCoefficients(decoder.qtable(0, 0), predictor));
    EXPECT_EQ(decoder.coefficients()[0], 111);
    EXPECT_EQ(decoder.coefficients()[1], 87);
    EXPECT_EQ(decoder.coefficients()[8], -217);
    EXPECT_EQ(predictor, 3);
}

TEST(NcCoefficients, empty_plane_reads_two_bits_and_keeps_the_predictor)
{
    BitWriter coefficients;
    coefficients.text("10 1");
    const std::vector<uint8_t> bytes = coefficients.words();
    NcBaseDecoder decoder;
    decoder.startCoefficients({bytes.data(), bytes.size()});
    int16_t predictor = 7;
    ASSERT_TRUE(decoder.decodeCoefficients(decoder.qtable(0, 0), predictor));
    EXPECT_EQ(predictor, 7);
    EXPECT_EQ(decoder.coefficients()[0], int16_t((7 * 2431143) >> 16));
}

TEST(NcCoefficients, magnitude_two_adds_an_eighth_and_three_a_quarter)
{
    for (uint32_t m : {2u, 3u}) {
        BitWriter coefficients;
        coefficients.orderK(1, 2);     // n = 2: one AC position (scan 1, natural 1)
        coefficients.orderK(0, m - 1); // magnitude m
        coefficients.bit(0);
        coefficients.orderK(1, 0); // DC difference 0 (first is 0 now)
        const std::vector<uint8_t> bytes = coefficients.words();
        NcBaseDecoder decoder;
        decoder.startCoefficients({bytes.data(), bytes.size()});
        int16_t predictor = 0;
        ASSERT_TRUE(decoder.decodeCoefficients(decoder.qtable(0, 0), predictor));
        const int32_t q = decoder.qtable(0, 0)[1];
        EXPECT_EQ(decoder.coefficients()[1],
                  int16_t((q * int32_t(m) + (q >> (m > 2 ? 2 : 3))) >> 16));
    }
}

namespace {

struct Planes
{
    alignas(16) int16_t y[64];
    alignas(16) int16_t cb[64];
    alignas(16) int16_t cr[64];

    void fill(int16_t yv, int16_t cbv, int16_t crv)
    {
        std::fill(std::begin(y), std::end(y), yv);
        std::fill(std::begin(cb), std::end(cb), cbv);
        std::fill(std::begin(cr), std::end(cr), crv);
    }
};

std::vector<NcTransform::Path> paths()
{
    std::vector<NcTransform::Path> p = {NcTransform::Path::Portable};
    if (NcTransform::sse2Available()) {
        p.push_back(NcTransform::Path::Sse2);
    }
    return p;
}

} // namespace

TEST(NcTransform, converts_the_documented_colours_on_every_path)
{
    struct Case
    {
        int16_t y, cb, cr;
        uint32_t pixel;
    };
    const Case cases[] = {
        {0, 0, 0, 0x00808080u}, {3200, 0, 4800, 0x00FF78E4u}, {-4096, 0, 0, 0x00000000u}};
    for (NcTransform::Path path : paths()) {
        for (const Case& c : cases) {
            Planes planes;
            planes.fill(c.y, c.cb, c.cr);
            uint32_t out[64];
            NcTransform::convert(path, planes.y, planes.cb, planes.cr, out, 8);
            for (uint32_t p : out) {
                EXPECT_EQ(p, c.pixel) << int(path) << " " << c.y;
            }
        }
    }
}

TEST(NcTransform, sse2_and_portable_kernels_agree_on_random_inputs)
{
    if (!NcTransform::sse2Available()) {
        GTEST_SKIP() << "no SSE2 in this build";
    }
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> wide(-32768, 32767);
    std::uniform_int_distribution<int> narrow(-300, 300);
    for (int round = 0; round < 20000; ++round) {
        alignas(16) int16_t coefficients[64];
        for (int16_t& c : coefficients) {
            c = int16_t(round % 2 ? wide(random) : (random() % 4 ? 0 : narrow(random)));
        }
        alignas(16) int16_t portable[64];
        alignas(16) int16_t sse2[64];
        NcTransform::inversePortable(coefficients, portable);
        NcTransform::inverseSse2(coefficients, sse2);
        ASSERT_EQ(0, std::memcmp(portable, sse2, sizeof portable)) << round;

        Planes planes;
        for (int i = 0; i < 64; ++i) {
            planes.y[i] = int16_t(wide(random));
            planes.cb[i] = int16_t(round % 2 ? wide(random) : narrow(random) * 8);
            planes.cr[i] = int16_t(round % 2 ? wide(random) : narrow(random) * 8);
        }
        uint32_t a[80];
        uint32_t b[80];
        NcTransform::convertPortable(planes.y, planes.cb, planes.cr, a, 10);
        NcTransform::convertSse2(planes.y, planes.cb, planes.cr, b, 10);
        for (int row = 0; row < 8; ++row) {
            ASSERT_EQ(0, std::memcmp(a + 10 * row, b + 10 * row, 32)) << round;
        }
    }
}

TEST(NcTransform, dc_only_block_is_flat)
{
    for (NcTransform::Path path : paths()) {
        alignas(16) int16_t coefficients[64] = {};
        coefficients[0] = 37;
        alignas(16) int16_t samples[64];
        NcTransform::inverse(path, coefficients, samples);
        for (int16_t s : samples) {
            EXPECT_EQ(s, 37);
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
    NcBaseDecoder decoder;
    std::vector<uint8_t> bytes(16 * 3, 0xEE);
    NcBaseDecoder::plane_t plane;
    plane.data = bytes.data();
    plane.width = 12;
    plane.height = 3;
    plane.step = 1;
    plane.stride = 16;
    ASSERT_EQ(decoder.decode_planes(&plane, 1, {stream.data(), stream.size()}),
              NcBaseDecoder::Decoded);
    const int sample = (decoder.videoTable(0)[0] >> 16); // predictor 1 x table[0] >> 16
    const uint8_t expected = uint8_t(std::clamp((sample >> 3) + 128, 0, 255));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(bytes[size_t(y) * 16 + size_t(x)], x < 12 ? expected : 0xEE) << x << "," << y;
        }
    }
    EXPECT_NE(decoder.decode_planes(&plane, 1, {stream.data(), 1}), NcBaseDecoder::Decoded);
}
