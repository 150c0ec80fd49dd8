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
        if (components == 1 && interleave != 0)
            GTEST_SKIP() << "one component is always coded as a single plane";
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

INSTANTIATE_TEST_SUITE_P(AllCases, CharlsConformance,
                         ::testing::Combine(::testing::Values(Pattern::Smooth, Pattern::Noisy, Pattern::Text,
                                                              Pattern::Flat),
                                            ::testing::Values(1, 3, 4), ::testing::Values(0, 1, 2),
                                            ::testing::Values(0, 1, 3)),
                         caseName);

} // namespace
