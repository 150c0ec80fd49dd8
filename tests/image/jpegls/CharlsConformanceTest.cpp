// Our JPEG-LS coder against CharLS, an independent implementation of the
// standard: streams of either one must decode with the other to exactly the
// same samples. Covers the standard subset only (8-bit, no restart markers,
// default thresholds, none of our own segments).
#include "JlsTestUtil.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace JlsTest;

namespace {

using Case = std::tuple<Pattern, int /*components*/, int /*interleave*/, int /*near*/>;

class CharlsConformance : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        std::tie(pattern, components, interleave, nearLoss) = GetParam();
        image = makeImage(pattern, width, height, components, uint32_t(components * 7 + interleave));
    }

    const int width = 61;
    const int height = 37;
    Pattern pattern{};
    int components = 0, interleave = 0, nearLoss = 0;
    std::vector<uint8_t> image;
};

TEST_P(CharlsConformance, charls_streams_decode_to_charls_samples)
{
    const std::vector<uint8_t> stream = charlsEncode(image, width, height, components, interleave, nearLoss);
    std::vector<uint8_t> reference;
    ASSERT_TRUE(charlsDecode(stream, &reference));
    const Decoded ours = decodeOurs(stream);
    ASSERT_TRUE(ours.ok) << ours.messages.all();
    EXPECT_EQ(ours.info.width, uint32_t(width));
    EXPECT_EQ(ours.info.height, uint32_t(height));
    EXPECT_EQ(ours.info.components, uint32_t(components));
    EXPECT_EQ(ours.pixels, reference);
    if (nearLoss == 0) {
        EXPECT_EQ(ours.pixels, image);
    }
}

TEST_P(CharlsConformance, our_streams_decode_with_charls_to_our_samples)
{
    const std::vector<uint8_t> stream = encodeOurs(makeInfo(width, height, components, interleave, nearLoss), image);
    ASSERT_FALSE(stream.empty());
    const Decoded ours = decodeOurs(stream);
    ASSERT_TRUE(ours.ok) << ours.messages.all();
    std::vector<uint8_t> reference;
    ASSERT_TRUE(charlsDecode(stream, &reference));
    EXPECT_EQ(reference, ours.pixels);
    if (nearLoss == 0) {
        EXPECT_EQ(ours.pixels, image);
    } else {
        for (size_t i = 0; i < image.size(); ++i)
            ASSERT_LE(std::abs(int(ours.pixels[i]) - int(image[i])), nearLoss) << "sample " << i;
    }
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    static const char* const ilv[] = {"none", "line", "sample"};
    return std::string(patternName(std::get<0>(info.param))) + "_" + std::to_string(std::get<1>(info.param)) +
           "c_" + ilv[std::get<2>(info.param)] + "_near" + std::to_string(std::get<3>(info.param));
}

// Every pattern with 1, 3 and 4 components in every interleave mode (one
// component has only the plane mode), lossless and NEAR 1 and 3.
std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (Pattern p : {Pattern::Smooth, Pattern::Noisy, Pattern::Text, Pattern::Flat})
        for (int nc : {1, 3, 4})
            for (int ilv = 0; ilv <= 2; ++ilv)
                for (int nearLoss : {0, 1, 3})
                    if (nc > 1 || ilv == 0)
                        cases.emplace_back(p, nc, ilv, nearLoss);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllCases, CharlsConformance, ::testing::ValuesIn(allCases()), caseName);

// Edge geometry: one-pixel lines (Rd repeats the first sample above), single
// lines and tall thin images, in every interleave mode.
TEST(CharlsEdgeSizes, tiny_and_thin_images_agree_both_ways)
{
    const int sizes[][2] = {{1, 1}, {1, 9}, {2, 5}, {9, 1}, {3, 2}, {300, 2}};
    for (const auto& sz : sizes) {
        for (int nc : {1, 3}) {
            for (int ilv = 0; ilv <= (nc == 1 ? 0 : 2); ++ilv) {
                const std::vector<uint8_t> image = makeImage(Pattern::Noisy, sz[0], sz[1], nc, uint32_t(sz[0] + sz[1]));
                const Decoded fromCharls = decodeOurs(charlsEncode(image, sz[0], sz[1], nc, ilv, 0));
                ASSERT_TRUE(fromCharls.ok) << sz[0] << "x" << sz[1] << fromCharls.messages.all();
                EXPECT_EQ(fromCharls.pixels, image) << sz[0] << "x" << sz[1] << " nc " << nc << " ilv " << ilv;
                std::vector<uint8_t> reference;
                ASSERT_TRUE(charlsDecode(encodeOurs(makeInfo(sz[0], sz[1], nc, ilv, 0), image), &reference));
                EXPECT_EQ(reference, image) << sz[0] << "x" << sz[1] << " nc " << nc << " ilv " << ilv;
            }
        }
    }
}

// CharLS's first colour transformation is our transform 1 (it is symmetric in
// the two outer components) in the same APP8 segment, so CharLS undoes ours.
// The other direction cannot be judged: CharLS writes that segment before the
// frame header, where our header reader skips every segment.
TEST(CharlsColorTransform, charls_undoes_our_transform_one)
{
    const int w = 45, h = 17;
    for (int ilv : {1, 2}) {
        const std::vector<uint8_t> image = makeImage(Pattern::Smooth, w, h, 3, 11);
        JlsInfo info = makeInfo(w, h, 3, ilv, 0);
        info.scans[0].colorXForm = 1;
        std::vector<uint8_t> reference;
        ASSERT_TRUE(charlsDecode(encodeOurs(info, image), &reference));
        EXPECT_EQ(reference, image);
    }
}

// A copy of a single-component stream whose scan header says plane interleave:
// the only way the standard, and so CharLS, takes a scan of one component.
// The scan data of one component is coded the same in either mode.
std::vector<uint8_t> asPlaneScan(std::vector<uint8_t> stream)
{
    const int sos = findMarker(stream, 0xFFDA);
    if (sos >= 0 && size_t(sos) + 8 < stream.size() && stream[size_t(sos) + 4] == 1)
        stream[size_t(sos) + 8] = 0;
    return stream;
}

// Wider samples: single-component 12- and 16-bit scans, lossless and
// near-lossless (our encoder refuses near-lossless above 8 bits, so that
// direction is CharLS to us only). Above 8 bits our encoder codes one
// component only as a line scan, and says so in the scan header.
TEST(CharlsWideSamples, twelve_and_sixteen_bit_streams_agree)
{
    const int w = 53, h = 19;
    for (int bits : {12, 16}) {
        std::vector<uint8_t> image = makeImage(Pattern::Smooth, w, h, 2, uint32_t(bits));
        auto* s = reinterpret_cast<uint16_t*>(image.data());
        for (int i = 0; i < w * h; ++i)
            s[i] = uint16_t((s[i] * 37u + uint32_t(i % w) * 300u) & ((1u << bits) - 1));
        for (int nearLoss : {0, 2}) {
            const std::vector<uint8_t> theirs = charlsEncode(image, w, h, 1, 0, nearLoss, bits);
            std::vector<uint8_t> reference;
            ASSERT_TRUE(charlsDecode(theirs, &reference));
            const Decoded ours = decodeOurs(theirs);
            ASSERT_TRUE(ours.ok) << bits << "/" << nearLoss << ": " << ours.messages.all();
            EXPECT_EQ(ours.pixels, reference) << bits << "/" << nearLoss;
        }
        JlsInfo info = makeInfo(w, h, 1, 1, 0, 1 << bits);
        const std::vector<uint8_t> stream = encodeOurs(info, image);
        ASSERT_GE(findMarker(stream, 0xFFDA), 0) << bits;
        EXPECT_EQ(stream[size_t(findMarker(stream, 0xFFDA)) + 8], 1) << bits;
        std::vector<uint8_t> reference;
        ASSERT_TRUE(charlsDecode(asPlaneScan(stream), &reference));
        EXPECT_EQ(reference, image) << bits;
    }
}

} // namespace
