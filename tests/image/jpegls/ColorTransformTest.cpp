// The library's colour transforms: the fixed transforms, the YUV conversion,
// the transmitted matrix and their use by the encoder and decoder.
#include "JlsTestUtil.h"

#include "JlsHandle.h"
#include "jcolor.h"

#include <gtest/gtest.h>

using namespace JlsTest;

namespace {

// A handle described as an 8-bit frame of `width` pixels of `nc` samples.
struct ColorHandle
{
    // Created before the constructor body runs, which already needs the handle to register the
    // callback and fill in the frame.
    JlsHandle* h = JPEGLS_Create();
    Messages messages;
    ColorHandle(int width, int nc)
    {
        // The library is given the address of messages, so messages must outlive the handle. It
        // does: the destructor body destroys the handle before the members go.
        JPEGLS_SetMessageCallback(h, &Messages::collect, &messages);
        JPEGLS_GetDefaultInfo(&h->info);
        h->info.width = uint32_t(width);
        h->info.components = uint32_t(nc);
        h->info.scans[0].components = uint32_t(nc);
        // Half of the 256 values of an 8-bit sample, the offset that centres differences. It is
        // set by hand because these tests call the transforms directly, without a coded image
        // behind the handle.
        h->halfAlphabet = 128;
    }
    ~ColorHandle() { JPEGLS_Destroy(h); }
};

// Pins the exact arithmetic, which a round trip alone would not: an error mirrored in both
// directions would cancel out.
TEST(JlsColor, transform_one_example_and_inverse)
{
    ColorHandle c(1, 3);
    const unsigned char in[3] = {10, 200, 30};
    unsigned char t[3], back[3];
    ASSERT_TRUE(JColor_TransformLine8b(c.h, in, t, 1));
    // The outer samples become differences to the middle one plus 128, modulo 256: 10 - 200 + 128
    // = -62 gives 194, and 30 - 200 + 128 = -42 gives 214. The middle sample stays 200.
    EXPECT_EQ(t[0], 194);
    EXPECT_EQ(t[1], 200);
    EXPECT_EQ(t[2], 214);
    ASSERT_TRUE(JColor_UnTransformLine8b(c.h, t, back, 1));
    EXPECT_EQ(std::vector<int>(back, back + 3), (std::vector<int>{10, 200, 30}));
}

// Exhaustive over all 2^24 triples. One line holds the 256 values of b for a fixed g and r, so
// each transform takes 65536 line calls instead of one call per pixel.
TEST(JlsColor, reversible_transforms_round_trip_every_triple)
{
    ColorHandle c(256, 3);
    std::vector<unsigned char> line(256 * 3), t(256 * 3), back(256 * 3);
    // Transform 4 is left out because its YUV conversion loses precision; the coder test below
    // compares it with the conversion functions instead.
    for (int xform = 1; xform <= 3; ++xform) {
        for (int g = 0; g < 256; ++g) {
            for (int r = 0; r < 256; ++r) {
                for (int b = 0; b < 256; ++b) {
                    line[b * 3] = (unsigned char)b;
                    line[b * 3 + 1] = (unsigned char)g;
                    line[b * 3 + 2] = (unsigned char)r;
                }
                ASSERT_TRUE(JColor_TransformLine8b(c.h, line.data(), t.data(), xform));
                ASSERT_TRUE(JColor_UnTransformLine8b(c.h, t.data(), back.data(), xform));
                ASSERT_EQ(back, line) << "transform " << xform << " g " << g << " r " << r;
            }
        }
    }
}

TEST(JlsColor, yuv_inverse_corrects_red_overflow)
{
    int r, g, b;
    YUV_to_RGB(250, 127, 0, &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 247);
    EXPECT_EQ(b, 250);
    // 127 is the neutral chroma value here: with both at 127 the luma comes back unchanged in all
    // three colours.
    YUV_to_RGB(128, 127, 127, &r, &g, &b);
    EXPECT_EQ(r, 128);
    EXPECT_EQ(g, 128);
    EXPECT_EQ(b, 128);
}

TEST(JlsColor, fourth_sample_passes_through_fixed_transforms)
{
    ColorHandle c(1, 4);
    for (int xform = 1; xform <= 4; ++xform) {
        const unsigned char in[4] = {10, 200, 30, 99};
        // back starts at zero so that a 99 in its last place can only have been written by the
        // inverse transform.
        unsigned char t[4], back[4] = {0, 0, 0, 0};
        ASSERT_TRUE(JColor_TransformLine8b(c.h, in, t, xform));
        EXPECT_EQ(t[3], 99);
        ASSERT_TRUE(JColor_UnTransformLine8b(c.h, t, back, xform));
        EXPECT_EQ(back[3], 99) << xform;
    }
}

TEST(JlsColor, refusals)
{
    ColorHandle c(1, 3);
    unsigned char px[3] = {1, 2, 3};
    // The fixed transforms are 1 to 4 and the transmitted matrix is 5, so 6 is the first code past
    // the known ones.
    EXPECT_EQ(JColor_UnTransformLine8b(c.h, px, px, 6), 0);
    EXPECT_TRUE(c.messages.contains("unknown color xform : 6"));
    ColorHandle gray(1, 1);
    EXPECT_EQ(JColor_UnTransformLine8b(gray.h, px, px, 1), 0);
    uint16_t wide[3] = {1, 2, 3};
    // Code 1 on three components is valid for 8-bit lines, so the refusal here comes from the
    // sample width alone.
    EXPECT_EQ(JColor_UnTransformLine16b(c.h, wide, wide, 1), 0);
    EXPECT_TRUE(c.messages.contains("16b color xforms not implemented yet!"));
}

// The diagonal of the inverse matrix is implied to be one, so coefficients of zero still pass each
// sample through. Only row 1 has its offset flag set, which takes off half the alphabet: 130 - 128
// = 2.
TEST(JlsColor, matrix_with_zero_coefficients_is_the_identity_apart_from_offsets)
{
    ColorHandle c(1, 3);
    JlsScan& s = c.h->info.scans[0];
    s.matrixOffset[1] = 1;
    const unsigned char t[3] = {5, 130, 250};
    unsigned char out[3];
    ASSERT_TRUE(JColor_UnTransformLine8b(c.h, t, out, 5));
    EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{5, 2, 250}));
}

TEST(JlsColor, matrix_bit_stream_round_trips_with_stuffing)
{
    ColorHandle c(1, 3);
    JlsScan s{};
    // The off-diagonal values mix signs, a zero and magnitudes from 1 to 70000, to be written with
    // the row shifts 0, 3 and 6.
    const int32_t m[3][3] = {{1, -37, 255}, {1024, 1, 0}, {-1, -70000, 1}};
    for (int r = 0; r < 3; ++r) {
        s.matrixShift[r] = uint32_t(r * 3);
        s.matrixOffset[r] = uint32_t(r & 1);
        for (int k = 0; k < 3; ++k)
            s.inverseMatrix[r][k] = m[r][k];
    }
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(JColor_WriteMatrix(c.h, &s, &bytes));
    // The computed size is only a lower bound, since stuffed bits can lengthen the written stream.
    EXPECT_GE(int(bytes.size()), JColor_ComputeMatrixFileSize(c.h, &s));
    JlsScan back{};
    ASSERT_TRUE(JColor_ReadMatrix(c.h, &back, bytes.data(), bytes.size()));
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(back.matrixShift[r], s.matrixShift[r]);
        EXPECT_EQ(back.matrixOffset[r], s.matrixOffset[r]);
        for (int k = 0; k < 3; ++k) {
            // The diagonal is left out of the comparison, as the inverse transform takes it as one
            // whatever the record holds.
            if (k != r) {
                EXPECT_EQ(back.inverseMatrix[r][k], s.inverseMatrix[r][k]) << r << "," << k;
            }
        }
    }
}

// After 0xFF only a byte below 0x80 carries a stuffed bit; 0x80 or more is
// read as eight data bits. Bits: row 0 offset 0, shift 2, coefficient -3
// (unary 1, low bits 11, sign 1); row 1 offset 1, shift 31, then 0x80 read
// whole ends the unary code at once and the 31 low bits are all zero.
TEST(JlsColor, matrix_byte_of_0x80_or_more_after_0xff_is_read_whole)
{
    ColorHandle c(1, 2);
    // 0x0B gives offset 0, shift 00010 and the first two bits of the coefficient. 0xFF gives its
    // last two bits, then offset 1 and shift 11111 of row 1. If the top bit of 0x80 were dropped
    // as stuffing, only zeros would follow and the unary code would find no end.
    const unsigned char bytes[] = {0x0B, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00};
    JlsScan s{};
    ASSERT_TRUE(JColor_ReadMatrix(c.h, &s, bytes, sizeof bytes));
    EXPECT_EQ(s.matrixOffset[0], 0u);
    EXPECT_EQ(s.matrixShift[0], 2u);
    EXPECT_EQ(s.inverseMatrix[0][1], -3);
    EXPECT_EQ(s.matrixOffset[1], 1u);
    EXPECT_EQ(s.matrixShift[1], 31u);
    EXPECT_EQ(s.inverseMatrix[1][0], 0);
}

// Encoder and decoder with each transform, every interleave mode.
TEST(JlsColor, transformed_scans_round_trip_through_the_coder)
{
    const int w = 37, hgt = 11;
    for (int nc : {3, 4}) {
        const std::vector<uint8_t> image = makeImage(Pattern::Smooth, w, hgt, nc, 3);
        for (int xform = 1; xform <= 5; ++xform) {
            for (int ilv = 0; ilv <= 2; ++ilv) {
                JlsInfo info = makeInfo(w, hgt, nc, ilv, 0);
                JlsScan& s = info.scans[0];
                s.colorXForm = uint32_t(xform);
                if (xform == 5) {
                    // t0 = s0 - s1 + h, t1 = s1, t2 = s2 - s1 + h and its inverse.
                    s.forwardMatrix[0][0] = 65536;
                    s.forwardMatrix[0][1] = -65536;
                    s.forwardMatrix[1][1] = 65536;
                    s.forwardMatrix[2][1] = -65536;
                    s.forwardMatrix[2][2] = 65536;
                    // Carries the fourth sample through when there are four components.
                    s.forwardMatrix[3][3] = 65536;
                    s.matrixOffset[0] = s.matrixOffset[2] = 1;
                    s.inverseMatrix[0][1] = 1;
                    s.inverseMatrix[2][1] = 1;
                }
                const std::vector<uint8_t> stream = encodeOurs(info, image);
                // The transform travels in an APP8 segment, the decoder's only source for it.
                ASSERT_GE(findMarker(stream, 0xFFE8), 0);
                const Decoded d = decodeOurs(stream);
                ASSERT_TRUE(d.ok) << d.messages.all();
                EXPECT_EQ(d.info.scans[0].colorXForm, uint32_t(xform));
                if (xform != 4) {
                    EXPECT_EQ(d.pixels, image) << "transform " << xform << " interleave " << ilv << " nc " << nc;
                    continue;
                }
                for (int i = 0; i < w * hgt; ++i) {
                    const uint8_t* p = &image[size_t(i) * nc];
                    int y, u, v, r, g, b;
                    // Pixels are stored blue, green, red, hence the reversed indices. The coding
                    // itself is lossless, so the decoded pixel must equal exactly what one pass
                    // through both conversions yields.
                    RGB_to_YUV(p[2], p[1], p[0], &y, &u, &v);
                    YUV_to_RGB(y, u, v, &r, &g, &b);
                    const uint8_t* q = &d.pixels[size_t(i) * nc];
                    ASSERT_EQ(std::vector<int>({q[0], q[1], q[2]}), std::vector<int>({b, g, r})) << i;
                    if (nc == 4) {
                        ASSERT_EQ(q[3], p[3]);
                    }
                }
            }
        }
    }
}

// Transform code 6 fails every line; through plane buffers, where the image
// is assembled as the decoding starts, it fails the start.
TEST(JlsColor, transform_code_six_fails_every_line)
{
    for (int ilv : {0, 2}) {
        std::vector<uint8_t> stream = encodeOurs(makeInfo(8, 2, 3, ilv, 0), makeImage(Pattern::Smooth, 8, 2, 3));
        // The length 7 counts its own two bytes and the five of the payload.
        const std::vector<uint8_t> app8 = StreamWriter().marker(0xFFE8).word(7).raw({'m', 'r', 'f', 'x', 6}).bytes;
        // The segment goes between the frame header and the first scan header, because the header
        // reader skips segments that come before the frame.
        stream.insert(stream.begin() + findMarker(stream, 0xFFDA), app8.begin(), app8.end());
        const Decoded d = decodeOurs(stream);
        EXPECT_FALSE(d.ok) << ilv;
        EXPECT_TRUE(d.messages.contains("unknown color xform : 6")) << ilv;
        EXPECT_EQ(d.messages.contains("StartDecode : Decode To PlaneBufs failed!"), ilv == 0) << d.messages.all();
    }
}

} // namespace
