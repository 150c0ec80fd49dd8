/*
 * Checks how sender cursor shapes become a QCursor and a pair of AND and XOR software bitmaps, and
 * how bad shapes are refused. The mask and bitmap classes are tested on their own first, without
 * Qt. The factory tests then feed shapes from the CursorShapes builders to createCursor and look
 * either at the returned cursor or at the bitmaps and sizes the factory recorded. The factory
 * carries state from one call to the next, so destroyOldCursor follows a createCursor once the
 * replaced cursor is no longer read. Tests that need Qt's GUI classes skip themselves when no GUI
 * application runs.
 */
#include "CursorBitmap.h"
#include "CursorException.h"
#include "CursorMask.h"
#include "CursorShapes.h"
#include "Exception.h"
#include "LogCapture.h"
#include "X11ReceiverCursorFactoryMethod.h"

#include <gtest/gtest.h>

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>

#include <functional>
#include <string>

using namespace Cursors;
using namespace CursorShapes;

namespace {

// Gives the message of the CursorException that f throws, or an empty string when f returns
// normally. Another exception type is not caught here and fails the test that called it.
std::wstring failureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CursorException& e) {
        return e.message;
    }
    return L"";
}

// Copies the pixels out, so a later createCursor that reuses the same bitmap does not change an
// earlier result. The bitmap must not be null, and its rows must follow each other without gaps.
std::vector<uint32_t> pixelsOf(Utilities::Bitmap* b)
{
    auto* p = reinterpret_cast<const uint32_t*>(b->getBitmapBits()->getBits());
    return std::vector<uint32_t>(p, p + size_t(b->getWidth()) * size_t(b->getHeight()));
}

// The factory makes QCursors, QBitmaps and QPixmaps: it needs the GUI
// application, which runs when there is an X display.
#define REQUIRE_GUI_APPLICATION()                                                            \
    do {                                                                                     \
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))                  \
            GTEST_SKIP() << "no Qt GUI application (no X display)";                         \
    } while (0)

// The factory as the display model uses it: destroyOldCursor after every
// createCursor, once the views have the new cursor.
struct Factory
{
    X11ReceiverCursorFactoryMethod f;
    // Releases the cursor replaced by the last createCursor when a test ends without doing so
    // itself.
    ~Factory() { f.destroyOldCursor(); }
};

// A two-colour cursor as shown: per pixel W white, B black, . transparent.
std::string picture(const QCursor* c, int width)
{
    // Both images are widened to RGB32 so that one grey threshold tells their two colours apart,
    // whatever format the 1-bit bitmaps convert to. Row 0 alone is read, so the shapes passed in
    // are judged by their first row.
    const QImage bitmap = c->bitmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage mask = c->mask(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32);
    std::string shown;
    for (int x = 0; x < width; ++x) {
        const bool visible = qGray(mask.pixel(x, 0)) < 128; // colour 1 (black) = bit set
        const bool black = qGray(bitmap.pixel(x, 0)) < 128;
        // Transparency is decided first: where the mask bit is clear, the bitmap's colour has no
        // effect on what is shown.
        shown += !visible ? '.' : black ? 'B' : 'W';
    }
    return shown;
}

} // namespace

TEST(CursorMask, row_lengths_follow_the_alignment)
{
    // Rows are rounded up to whole alignment units. 33 pixels at Align32 take two 4-byte units, so
    // 8 bytes a row and 24 for three rows; 9 pixels at Align8 take 2 bytes, so 4 for two rows.
    struct Case
    {
        unsigned width, height;
        CursorMaskAlignment alignment;
        unsigned bytesPerRow, size;
    } cases[] = {{1, 1, Align8, 1, 1},     {9, 2, Align8, 2, 4},     {32, 1, Align32, 4, 4},
                 {33, 3, Align32, 8, 24},  {1, 1, Align32, 4, 4}};
    for (const Case& c : cases) {
        CursorMask m;
        m.initAligned(c.width, c.height, -1, c.alignment);
        EXPECT_EQ(m.bytesPerRow, c.bytesPerRow) << c.width;
        EXPECT_EQ(m.size, c.size) << c.width;
        // The fill value -1 must reach every byte, the padding at the row ends included.
        for (unsigned i = 0; i < m.size; ++i)
            ASSERT_EQ(m[i], 0xFF);
    }
}

TEST(CursorMask, every_access_is_bounds_checked)
{
    // A mask that was never given a size has no storage, so reading, indexing, writing a row and
    // copying must each throw instead of touching memory.
    CursorMask m;
    EXPECT_EQ(failureOf([&] { m.get(); }), L"cursorMask::get: pointer is null");
    EXPECT_EQ(failureOf([&] { m[0]; }), L"Bad pointer or bounds violation");
    unsigned char row[2] = {0xAB, 0xCD};
    EXPECT_EQ(failureOf([&] { m.setRow(0, row); }), L"cursorMask::set: pointer is null");
    EXPECT_EQ(failureOf([&] { m.initAligned(0, 5, 0, Align8); }),
              L"Attempt to allocate zero size mask");
    EXPECT_EQ(failureOf([&] { CursorMask copy(m, Align32); }),
              L"cursorMask::cursorMask: reference mask is invalid");

    // 9 pixels take 2 bytes at Align8, so the mask holds bytes 0 to 3. Row 1 fills bytes 2 and 3,
    // row 2 is the first row outside, and index 4 is the first byte outside.
    m.initAligned(9, 2, 0, Align8);
    m.setRow(1, row);
    EXPECT_EQ(failureOf([&] { m.setRow(2, row); }),
              L"cursorMask::set: Caught attempt to Vardle the cursor");
    EXPECT_EQ(failureOf([&] { m.setRow(0, nullptr); }), L"cursorMask::set: pointer is null");
    EXPECT_EQ(m[3], 0xCD);
    EXPECT_EQ(failureOf([&] { m[4]; }), L"Bad pointer or bounds violation");

    // Re-aligned to 32 bits: the same rows, padding zero.
    CursorMask wide(m, Align32);
    // Each 2-byte row now takes 4 bytes, so row 1 moves from byte 2 to byte 4 and its two new
    // bytes stay zero.
    EXPECT_EQ(wide.bytesPerRow, 4u);
    EXPECT_EQ(wide[4], 0xAB);
    EXPECT_EQ(wide[5], 0xCD);
    EXPECT_EQ(wide[6], 0);
    EXPECT_EQ(wide[7], 0);
}

TEST(CursorBitmap, is_a_plain_32_bit_bitmap_that_only_blits_to_bitmaps)
{
    Utilities::CursorBitmap b(3, 2);
    EXPECT_EQ(b.getBitsPerPixel(), 32);
    EXPECT_EQ(b.getPixelStride(), 3);
    EXPECT_EQ(b.getBitmapHandle(), nullptr);
    EXPECT_EQ(b.getBitmapDC(), nullptr);
    auto* p = reinterpret_cast<uint32_t*>(b.getBitmapBits()->getBits());
    for (int i = 0; i < 6; ++i)
        p[i] = 0x00FF00FFu;
    Utilities::CursorBitmap d(3, 2);
    auto* q = reinterpret_cast<uint32_t*>(d.getBitmapBits()->getBits());
    for (int i = 0; i < 6; ++i)
        q[i] = 0x0000FFFFu;
    // Combines two pixels of the source's first row into the destination from column 1 on:
    // 0x0000FFFF AND 0x00FF00FF gives 0x000000FF. Pixel 0 lies left of the target and pixel 3
    // starts the next row, so both keep their value.
    b.bltToBitmap(&d, 0, 0, 1, 0, 2, 1, Utilities::Bitmap::RasterAnd);
    EXPECT_EQ(q[0], 0x0000FFFFu);
    EXPECT_EQ(q[1], 0x000000FFu);
    EXPECT_EQ(q[3], 0x0000FFFFu);
}

TEST(X11SenderCursor, rows_are_padded_to_a_power_of_two)
{
    REQUIRE_GUI_APPLICATION();
    // Each entry is the shape's width, the padded width in pixels and the bytes in a row. Width 33
    // goes up to 64 pixels, which is 8 bytes; width 1 goes up to 2 pixels but still takes the
    // smallest row of 4 bytes.
    for (auto [width, pixels, rowBytes] :
         {std::tuple{1, 2, 4}, {2, 2, 4}, {32, 32, 4}, {33, 64, 8}, {100, 128, 16}}) {
        Factory t;
        std::vector<uint8_t> bits(size_t(rowBytes) * 3, 0xFF);
        t.f.createCursor(x11(width, 3, bits, bits, false));
        t.f.destroyOldCursor();
        ASSERT_NE(t.f.getAndBitmap(), nullptr) << width;
        EXPECT_EQ(t.f.getAndBitmap()->getWidth(), pixels);
        EXPECT_EQ(t.f.getXorBitmap()->getWidth(), pixels);
        // The bitmaps have the padded width, while the recorded shape width stays the one the
        // sender gave.
        EXPECT_EQ(t.f.getShapeWidth(), width);

        // One byte short of the padded rows: refused, nothing recorded.
        Factory s;
        // A second factory is used here because the first one already holds bitmaps and a width,
        // which would hide whether the refused shape recorded something.
        bits.pop_back();
        s.f.createCursor(x11(width, 3, bits, bits, false));
        EXPECT_EQ(s.f.getAndBitmap(), nullptr) << width;
        EXPECT_EQ(s.f.getShapeWidth(), 0);
    }
}

TEST(X11SenderCursor, bitmaps_take_the_colours_where_the_mask_is_set)
{
    REQUIRE_GUI_APPLICATION();
    Factory t;
    // Row of 4 bytes, MSB first: pixels 0..3 = (src, mask) (1,1) (0,1) (1,0) (0,0).
    // Foreground (0xFFFF, 0x8000, 0), background (0x1234, 0x5678, 0x9ABC): the
    // high bytes.
    std::vector<uint8_t> source = {0xA0, 0, 0, 0};
    std::vector<uint8_t> mask = {0xC0, 0, 0, 0};
    t.f.createCursor(x11(4, 1, source, mask, false));
    t.f.destroyOldCursor();
    // Where the mask is set, AND is zero and XOR holds the colour, so the colour replaces the
    // screen. Where it is clear, AND is all ones and XOR zero, so the screen stays, even for pixel
    // 2 whose source bit is set.
    std::vector<uint32_t> a = pixelsOf(t.f.getAndBitmap());
    std::vector<uint32_t> x = pixelsOf(t.f.getXorBitmap());
    EXPECT_EQ((std::vector<uint32_t>{a[0], a[1], a[2], a[3]}),
              (std::vector<uint32_t>{0, 0, 0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ((std::vector<uint32_t>{x[0], x[1], x[2], x[3]}),
              (std::vector<uint32_t>{0xFFFF8000, 0xFF12569A, 0, 0}));

    // The same bytes least significant bit first: mirrored within the byte.
    t.f.createCursor(x11(8, 1, {0x05, 0, 0, 0}, {0x03, 0, 0, 0}, true));
    t.f.destroyOldCursor();
    // 0x05 sets source bits 0 and 2, and 0x03 sets mask bits 0 and 1. Pixels 0 to 2 are therefore
    // (1,1), (0,1) and (1,0), as in the first half of the test.
    x = pixelsOf(t.f.getXorBitmap());
    EXPECT_EQ(x[0], 0xFFFF8000u);
    EXPECT_EQ(x[1], 0xFF12569Au);
    EXPECT_EQ(x[2], 0u);
}

TEST(WindowsCursor, masks_become_a_bitmap_and_mask_pair_with_white_borders)
{
    REQUIRE_GUI_APPLICATION();
    // A pixel with both bits set inverts the screen, which a two-colour cursor cannot do: it turns
    // black, and screen pixels beside it turn white to keep it visible. In run_from_pixel_8 the
    // white border falls on pixel 7, in the byte before the run. Runs at either end of the row
    // have a border on one side only.
    struct Case
    {
        const char* name;
        int width;
        std::vector<uint8_t> andBits, xorBits;
        std::string want; // per pixel: W white, B black, . transparent
    } cases[] = {
        // white, inverted x3, screen, screen
        {"run_in_the_middle", 6, {0x7C}, {0xF0}, "WBBBW."},
        {"run_at_first_pixel", 4, {0xF0}, {0xC0}, "BBW."},
        {"run_at_last_pixel", 4, {0xF0}, {0x30}, ".WBB"},
        {"run_from_pixel_8", 10, {0xFF, 0xC0}, {0x00, 0xC0}, ".......WBB"},
        {"two_runs_one_apart", 7, {0xFE}, {0xB4}, "BWBBWBW"},
        {"black_and_white", 2, {0x00}, {0x40}, "BW"},
        {"all_screen", 8, {0xFF}, {0x00}, "........"},
    };
    for (const Case& c : cases) {
        // A new factory for each case, since a refused shape would otherwise return the cursor of
        // the case before.
        Factory t;
        // A 1-bit XOR image always gives the two-colour cursor.
        const QCursor* cursor = t.f.createCursor(windowsMono(c.width, 1, c.andBits, c.xorBits));
        EXPECT_EQ(picture(cursor, c.width), c.want) << c.name;
    }
}

TEST(WindowsCursor, software_bitmaps_reproduce_the_windows_pixels)
{
    REQUIRE_GUI_APPLICATION();
    Factory t;
    // black, white, screen, inverted
    t.f.createCursor(windowsMono(4, 1, {0x30}, {0x50}));
    t.f.destroyOldCursor();
    // Each mask bit is widened to a whole pixel: AND 0011 and XOR 0101 give the four combinations
    // in order. The inverted pixel keeps both values set here, with no black or white border put
    // in its place.
    EXPECT_EQ(pixelsOf(t.f.getAndBitmap()), (std::vector<uint32_t>{0, 0, 0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(pixelsOf(t.f.getXorBitmap()), (std::vector<uint32_t>{0, 0xFFFFFFFF, 0, 0xFFFFFFFF}));
    EXPECT_FALSE(t.f.getShapeHasAlpha());
    EXPECT_EQ(t.f.getShapeWidth(), 4);

    // All screen: fully transparent.
    t.f.createCursor(windowsMono(8, 2, {0xFF, 0xFF}, {0, 0}));
    t.f.destroyOldCursor();
    EXPECT_EQ(pixelsOf(t.f.getAndBitmap()), std::vector<uint32_t>(16, 0xFFFFFFFF));
    EXPECT_EQ(pixelsOf(t.f.getXorBitmap()), std::vector<uint32_t>(16, 0));
}

TEST(WindowsCursor, the_alpha_channel_shapes_the_and_mask_only_without_an_and_image)
{
    REQUIRE_GUI_APPLICATION();
    Factory t;
    std::vector<uint32_t> pixels = {0xFF112233, 0xFE445566, 0x00000000, 0x80FFFFFF};
    t.f.createCursor(windowsColour(2, 2, {}, pixels, true));
    t.f.destroyOldCursor();
    // With no AND image, only alpha 0xFF clears the AND pixel. 0xFE already counts as not opaque,
    // just like 0x80 and 0.
    EXPECT_EQ(pixelsOf(t.f.getAndBitmap()),
              (std::vector<uint32_t>{0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(pixelsOf(t.f.getXorBitmap()), pixels) << "colour and alpha copied as they are";
    EXPECT_TRUE(t.f.getShapeHasAlpha());

    // With an AND image the alpha is not read.
    t.f.createCursor(windowsColour(2, 2, {0x40, 0x00}, pixels, true));
    t.f.destroyOldCursor();
    // 0x40 sets the second pixel of row 0 and nothing else. Pixel 2 has alpha 0 yet gets a zero
    // AND value, so the image decides alone.
    EXPECT_EQ(pixelsOf(t.f.getAndBitmap()), (std::vector<uint32_t>{0, 0xFFFFFFFF, 0, 0}));
}

TEST(WindowsCursor, a_bad_shape_keeps_the_previous_cursor_and_is_logged)
{
    REQUIRE_GUI_APPLICATION();
    std::vector<uint32_t> four(4, 0xFF000000);
    std::vector<uint32_t> eight(8, 0xFF000000);
    // 16 x 2 pixels at 1 bit need 4 bytes, and the AND image has 3. The 32-bit XOR image below
    // loses the last of its 16 bytes.
    auto shortAnd = windowsMono(16, 2, {0xFF, 0xFF, 0xFF}, {0, 0, 0, 0});
    auto shortXor = windowsColour(2, 2, {0x00, 0x00}, four, false);
    shortXor.xorMask.data.pop_back();
    auto hugeSide = windowsMono(16, 2, {0, 0, 0, 0}, {0, 0, 0, 0});
    hugeSide.andMask.width = 20000;
    hugeSide.xorMask.width = 20000;
    auto sizeMismatch = windowsMono(8, 2, {0, 0}, {0, 0});
    sizeMismatch.width = 16;
    auto hotOutside = windowsMono(8, 2, {0, 0}, {0, 0});
    // Columns run from 0 to 7, so 8 is the first hot spot outside the shape.
    hotOutside.hotX = 8;
    auto otherSizes = windowsColour(2, 2, {0x00, 0x00}, four, false);
    otherSizes.xorMask = image(2, 4, 32, argbBytes(eight));
    auto alpha24 = windowsColour(2, 2, {}, four, true);
    alpha24.xorMask.bitsPerPixel = 24;
    struct Case
    {
        const char* name;
        Cursors::ICursorShapeData shape;
        const char* message;
    } cases[] = {
        {"no_and_image_without_alpha", windowsColour(2, 2, {}, four, false),
         "Attempt to allocate zero size mask"},
        {"masks_of_other_sizes", otherSizes,
         "cursor mask sizes do not match"},
        {"and_image_too_short", shortAnd, "cursor image shorter than its size"},
        {"xor_image_too_short", shortXor, "cursor image shorter than its size"},
        {"side_too_large", hugeSide, "cursor image size out of range"},
        {"shape_size_not_the_masks", sizeMismatch, "cursor size does not match its masks"},
        {"hot_spot_outside", hotOutside, "hot spot outside the cursor"},
        {"alpha_without_32_bits", alpha24, "alpha cursor without a 32-bit image"},
    };
    for (const Case& c : cases) {
        // The capture is made anew for each case, so a message logged for an earlier shape cannot
        // satisfy this one.
        TestSupport::LogCapture log(2);
        Factory t;
        QCursor* good = t.f.createCursor(windowsMono(8, 1, {0x00}, {0xFF}));
        t.f.destroyOldCursor();
        EXPECT_EQ(t.f.createCursor(c.shape), good) << c.name;
        // The recorded size must stay that of the 8 x 1 cursor as well, or it would no longer fit
        // the cursor that is still in use.
        EXPECT_EQ(t.f.getShapeWidth(), 8) << c.name;
        EXPECT_EQ(t.f.getShapeHeight(), 1) << c.name;
        EXPECT_TRUE(log.contains(std::string("ERROR - *X11ReceiverCursorFactoryMethod::createCursor "
                                             "failed to translate Windows cursor: ")))
            << c.name;
        EXPECT_TRUE(log.contains(c.message)) << c.name << "\n" << log.text();
    }
}

// Each good shape makes a new cursor and keeps the one it replaced until
// destroyOldCursor (a leak check run finds one that is never deleted, a use
// after free one deleted too early); a failing shape returns the current
// cursor as it was.
TEST(CursorFactory, good_shapes_replace_the_cursor_and_failing_ones_keep_it)
{
    REQUIRE_GUI_APPLICATION();
    Factory t;
    // The arrow, as a failing first shape returns it.
    QCursor* arrow = t.f.createCursor(windowsColour(2, 2, {}, std::vector<uint32_t>(4), false));
    EXPECT_EQ(arrow->shape(), Qt::ArrowCursor);
    QCursor* first = t.f.createCursor(windowsMono(8, 1, {0}, {0}));
    EXPECT_NE(first, arrow);
    EXPECT_EQ(arrow->shape(), Qt::ArrowCursor) << "the replaced cursor lives until destroyOldCursor";
    t.f.destroyOldCursor();

    // Kept to compare addresses after the next shape, which has the same 8 x 1 size.
    Utilities::Bitmap* andBitmap = t.f.getAndBitmap();
    QCursor* second = t.f.createCursor(windowsMono(8, 1, {0xFF}, {0}));
    EXPECT_NE(second, first);
    EXPECT_EQ(first->shape(), Qt::BitmapCursor);
    EXPECT_EQ(t.f.getAndBitmap(), andBitmap) << "same size: bitmap reused";
    t.f.destroyOldCursor();

    // A failing shape in between: the current cursor stays.
    EXPECT_EQ(t.f.createCursor(windowsColour(2, 2, {}, std::vector<uint32_t>(4), false)), second);
    // The refused shape before this one must not count as a replacement: second is still the
    // current cursor, becomes the old one only now, and stays readable below.
    QCursor* third = t.f.createCursor(windowsMono(16, 2, {0, 0, 0, 0}, {0, 0, 0, 0}));
    EXPECT_NE(third, second);
    EXPECT_EQ(second->shape(), Qt::BitmapCursor);
    // The width is compared and not the address, because a newly allocated bitmap may land where
    // the old one was.
    EXPECT_EQ(t.f.getAndBitmap()->getWidth(), 16) << "other size: bitmap replaced";
}
