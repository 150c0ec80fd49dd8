/*
 * Checks, on a live X server, how rectangles recorded as modified or copied are tinted in a window
 * while the frame buffer keeps its own pixels. The fixture maps a black window and fills a 32-bit
 * bitmap with grey; a test records rectangles, draws them with frame() and reads single pixels
 * back. The colour read tells what happened there: black was never drawn, grey was copied from the
 * frame buffer, anything else is a tint. The expected tints are computed here, independently of
 * the colorizer.
 */
#include "Colorizer.h"

#include "Bitmap.h"
#include "LogCapture.h"
#include "Logger.h"
#include "ReceiverBitmapFactory.h"
#include "XvfbGuard.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Receiver::Colorizer;
using Utilities::Bitmap;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr std::uint32_t kFrameColour = 0x404040; // grey frame buffer
constexpr std::uint32_t kUntouched = 0x000000;   // the window's own background

// A frame-buffer colour byte moved toward a tint byte by alpha / 255.
std::uint32_t channel(std::uint32_t frame, std::uint32_t tint, int alpha)
{
    // Signed, because the tint may be darker than the frame. From 64 toward 255 at alpha 127 gives
    // 64 + 95 = 159; toward 0 it gives 64 - 31 = 33, the division truncating toward zero.
    const int d = static_cast<int>(frame), s = static_cast<int>(tint);
    return static_cast<std::uint32_t>(d + (s - d) * alpha / 255);
}

// Blends the three colour bytes separately, so no byte can carry into its neighbour.
std::uint32_t tinted(std::uint32_t frame, std::uint32_t tint, int alpha)
{
    std::uint32_t out = 0;
    for (int shift : {0, 8, 16})
        out |= channel((frame >> shift) & 0xFF, (tint >> shift) & 0xFF, alpha) << shift;
    return out;
}

// Over the grey 0x404040 this comes to 0xEB0707, and the weaker tint inside to 0x9F2121.
const std::uint32_t kRedBorder = tinted(kFrameColour, 0xFF0000, 229);
const std::uint32_t kRedInside = tinted(kFrameColour, 0xFF0000, 127);
const std::uint32_t kGreenBorder = tinted(kFrameColour, 0x00FF00, 229);
const std::uint32_t kGreenInside = tinted(kFrameColour, 0x00FF00, 127);

// A window of the test X server (kept off screen, so other tests' windows
// cannot hide it), an X11 frame buffer in grey, and reading pixels back.
class ColorizerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_X_DISPLAY();
        m_display = TestSupport::openDisplay();
        ASSERT_NE(nullptr, m_display);
        m_window = TestSupport::mapUnmanagedWindow(m_display, 0, 0, kWidth, kHeight, kUntouched,
                                                   TestSupport::WindowPixels::OffScreen);
        m_frame.reset(makeFrame(kWidth, kHeight));
        ASSERT_NE(nullptr, m_frame);
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, when there may be no display. The
        // window goes first, as the connection cannot be used once closed.
        if (m_display) {
            XDestroyWindow(m_display, m_window);
            XCloseDisplay(m_display);
        }
    }

    // The caller owns the bitmap; null means that none could be made.
    static Bitmap* makeFrame(int width, int height)
    {
        Bitmap* frame = Utilities::ReceiverBitmapFactory::createReceiverBitmap(width, height, 32);
        if (frame) {
            unsigned char* bits = frame->getBitmapBits()->getBits();
            const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
            for (std::size_t i = 0; i < bytes; i += 4)
                std::memcpy(bits + i, &kFrameColour, 4);
        }
        return frame;
    }

    std::uint32_t pixel(int x, int y)
    {
        XImage* image = XGetImage(m_display, m_window, x, y, 1, 1, AllPlanes, ZPixmap);
        // Has bits above the low 24, which a masked pixel never has, so a failed read cannot match
        // an expected colour.
        if (!image)
            return 0xDEADBEEF;
        const auto v = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
        XDestroyImage(image);
        return v;
    }

    // Draws one frame the way the display view does.
    void frame(Colorizer& c) { c.apply(m_window, m_frame.get()), c.clear(); }

    Display* m_display = nullptr;
    Window m_window = 0;
    std::unique_ptr<Bitmap> m_frame;
};

TEST_F(ColorizerTest, tints_modified_rectangle_in_window_only)
{
    Colorizer c(kWidth, kHeight);
    // Covers x 4 to 13 and y 6 to 13: (13, 13) is its last pixel and (14, 14) the first one
    // outside.
    c.addModify(4, 6, 10, 8);
    frame(c);
    EXPECT_EQ(kRedBorder, pixel(4, 6));
    EXPECT_EQ(kRedBorder, pixel(13, 13));
    EXPECT_EQ(kRedInside, pixel(8, 9));
    EXPECT_EQ(kUntouched, pixel(14, 14));
    EXPECT_EQ(kUntouched, pixel(40, 30));
    std::uint32_t frameBufferPixel = 0;
    std::memcpy(&frameBufferPixel, m_frame->getBitmapBits()->getBits() + (9 * kWidth + 8) * 4, 4);
    EXPECT_EQ(kFrameColour, frameBufferPixel);
}

TEST_F(ColorizerTest, later_copy_shows_green_over_modified)
{
    Colorizer c(kWidth, kHeight);
    c.addModify(4, 4, 10, 10);
    // Overlaps the first rectangle from (8, 8) to (13, 13). The green expected there is blended
    // from the frame's grey, not from the red beneath.
    c.addCopy(8, 8, 10, 10);
    frame(c);
    EXPECT_EQ(kRedInside, pixel(6, 6));
    EXPECT_EQ(kGreenBorder, pixel(8, 8));
    EXPECT_EQ(kGreenInside, pixel(10, 10));
    EXPECT_EQ(kGreenBorder, pixel(17, 17));
}

TEST_F(ColorizerTest, gap_between_far_rectangles_shows_the_frame_buffer)
{
    Colorizer c(kWidth, kHeight);
    c.addModify(2, 2, 4, 4);
    c.addCopy(50, 36, 4, 4);
    frame(c);
    EXPECT_EQ(kRedBorder, pixel(2, 2));
    EXPECT_EQ(kGreenBorder, pixel(53, 39));
    // Inside the box around both rectangles, x 2 to 53 and y 2 to 39, but in neither of them; (60,
    // 44) is outside that box.
    EXPECT_EQ(kFrameColour, pixel(30, 20));
    EXPECT_EQ(kUntouched, pixel(60, 44));
}

TEST_F(ColorizerTest, each_frame_erases_the_tints_of_the_one_before)
{
    Colorizer c(kWidth, kHeight);
    c.addModify(4, 4, 10, 10);
    frame(c);
    c.addCopy(30, 30, 6, 6);
    frame(c);
    // No rectangle was recorded here for this frame: the colorizer remembers what it tinted last
    // and restores it.
    EXPECT_EQ(kFrameColour, pixel(4, 4));
    EXPECT_EQ(kFrameColour, pixel(8, 8));
    EXPECT_EQ(kGreenBorder, pixel(30, 30));
    // A frame without rectangles only erases.
    frame(c);
    EXPECT_EQ(kFrameColour, pixel(30, 30));
    EXPECT_EQ(kFrameColour, pixel(32, 32));
    EXPECT_EQ(kUntouched, pixel(50, 20));
}

// Rectangles from the sender may lie outside the frame, and the frame buffer
// may be smaller than the colorizer after a resolution change: what lies
// inside both is drawn, the rest is cut.
TEST_F(ColorizerTest, cuts_rectangles_to_frame_buffer_and_colorizer)
{
    Colorizer c(kWidth, kHeight);
    // Start plus width passes 32 bits: 0xFFFFFFF0 + 0x20 wraps to 0x10. Read as signed, the start
    // is -16.
    c.addModify(0xFFFFFFF0u, 5, 0x20, 4);
    c.addModify(5, 0xFFFFFFF0u, 4, 0xFFFFFFFFu);
    c.addCopy(60, 40, 0xFFFFFFFFu, 0xFFFFFFFFu);
    frame(c);
    EXPECT_EQ(kGreenBorder, pixel(60, 40));
    EXPECT_EQ(kGreenInside, pixel(61, 41));
    EXPECT_EQ(kGreenBorder, pixel(63, 47)); // the border of the part inside
    EXPECT_EQ(kFrameColour, pixel(30, 20));

    std::unique_ptr<Bitmap> small(makeFrame(32, 24));
    ASSERT_NE(nullptr, small);
    // Would reach (49, 37), but the small frame ends at (31, 23). That last pixel has the inside
    // tint: this cut, unlike the one at the colorizer's edge, adds no border.
    c.addModify(20, 18, 30, 20);
    c.apply(m_window, small.get());
    c.clear();
    EXPECT_EQ(kRedBorder, pixel(20, 18));
    EXPECT_EQ(kRedInside, pixel(31, 23));
    EXPECT_EQ(kGreenBorder, pixel(60, 40)); // outside the small frame: not erased
    // Nothing is recorded now, so this call only erases the previous tint.
    c.apply(m_window, small.get());
    EXPECT_EQ(kFrameColour, pixel(20, 18));
}

// A colorizer whose bitmaps it refuses to make (a size of 0 or past the bitmap
// limit) says so in one line and leaves window and frame buffer alone.
TEST_F(ColorizerTest, without_bitmaps_draws_nothing)
{
    const struct
    {
        unsigned size;
        const char* line;
    } cases[] = {{0u, "ERROR - Colorizer::Colorizer() size refused: 0x0"},
                 {0x10000u, "ERROR - Colorizer::Colorizer() size refused: 65536x65536"}};
    // Copied before the cases run and compared after both, so a write by either would show.
    const unsigned char* frameBits = m_frame->getBitmapBits()->getBits();
    std::vector<unsigned char> before(frameBits, frameBits + std::size_t(m_frame->getWidth()) *
                                                                 std::size_t(m_frame->getHeight()) *
                                                                 4);
    for (const auto& c : cases) {
        TestSupport::LogCapture log(ZyrUtilities::Log::ERROR);
        {
            // The inner scope destroys the colorizer before the log is read, so a line from its
            // destructor would be counted too.
            Colorizer colorizer(c.size, c.size);
            colorizer.addModify(1, 1, 4, 4);
            colorizer.addCopy(8, 8, 4, 4);
            frame(colorizer);
            colorizer.clean(m_window, m_frame.get());
            colorizer.apply(m_window, nullptr);
        }
        const std::vector<std::string> lines = log.lines();
        // Exactly one line: the constructor reports the refusal, and the calls after it, even with
        // a null frame buffer, must stay silent.
        ASSERT_EQ(1u, lines.size()) << log.text();
        EXPECT_NE(std::string::npos, lines[0].find(c.line)) << lines[0];
        for (const auto& [x, y] : {std::pair<int, int>{1, 1}, {3, 3}, {8, 8}, {10, 10}})
            EXPECT_EQ(kUntouched, pixel(x, y)) << c.size << " at " << x << "," << y;
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), m_frame->getBitmapBits()->getBits()))
        << "the frame buffer changed";
}

} // namespace
