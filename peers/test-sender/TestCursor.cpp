/*
 * Draws a small triangular pointer as two 1-bit bitmaps and works out where it stands on a given
 * frame. arrow() sets bits through setBit() and wraps both buffers with bitmap(); position() turns
 * a frame number into a point on a circle.
 */
#include "TestCursor.h"

#include <algorithm>
#include <cmath>

namespace TestPeer {

namespace {

// Rows of 16 pixels padded to 32 bits: 4 bytes a row.
const int kRowBytes = 4;

void setBit(Ice::ByteSeq& bits, int row, int column)
{
    // Column 10 of row 2 is byte 2 * 4 + 1 = 9, bit 2: the leftmost pixel is the lowest bit,
    // matching lsbFirst in the shape.
    bits[static_cast<std::size_t>(row * kRowBytes + column / 8)] |= static_cast<Ice::Byte>(1u << (column % 8));
}

Imagery::IImage bitmap(const Ice::ByteSeq& bits)
{
    Imagery::IImage image;
    image.codec = ZyrCodec::CodecRaw;
    image.x = 0;
    image.y = 0;
    image.width = TestCursor::kSize;
    image.height = TestCursor::kSize;
    image.bitsPerPixel = 1;
    image.data = bits;
    return image;
}

} // namespace

Cursors::ICursorShapeData TestCursor::arrow()
{
    // A triangle with a white outline (source 0, background) and a black inside
    // (source 1, foreground); the mask says which pixels are drawn.
    Ice::ByteSeq source(kRowBytes * kSize, 0);
    Ice::ByteSeq mask(kRowBytes * kSize, 0);
    const int rows = 12;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column <= row; ++column) {
            setBit(mask, row, column);
            // Row 5 has columns 0 to 5 in the mask, and 1 to 4 in the source as well; row 11 is
            // all outline.
            const bool outline = column == 0 || column == row || row == rows - 1;
            if (!outline)
                setBit(source, row, column);
        }
    }
    Cursors::ICursorShapeData shape;
    shape.hotX = 0;
    shape.hotY = 0;
    shape.width = kSize;
    shape.height = kSize;
    shape.andMask = bitmap(source);
    shape.xorMask = bitmap(mask);
    shape.senderType = Cursors::X11Sender;
    shape.hasAlpha = false;
    shape.opaqueLong1 = 0;
    shape.opaqueLong2 = 0;
    shape.lsbFirst = true;
    shape.opaqueFlag = false;
    shape.foreRed = shape.foreGreen = shape.foreBlue = 0;
    shape.backRed = shape.backGreen = shape.backBlue = -1; // 0xFFFF: white
    shape.opaqueShort = 0;
    return shape;
}

void TestCursor::position(int frame, int width, int height, short& x, short& y)
{
    // 120 frames make a full turn. On 1024x768 the radius is 256, so frame 0 is at (768, 384) and
    // frame 30 at (512, 640).
    const double angle = (frame % 120) * (2.0 * 3.14159265358979 / 120.0);
    const double radius = std::max(0, std::min(width, height) / 3);
    const int px = static_cast<int>(width / 2 + radius * std::cos(angle));
    const int py = static_cast<int>(height / 2 + radius * std::sin(angle));
    // std::clamp needs an upper bound not below the lower one, so a width of 0 gets the bound 0,
    // not -1; 32767 is the largest short.
    x = static_cast<short>(std::clamp(px, 0, std::max(0, std::min(width - 1, 32767))));
    y = static_cast<short>(std::clamp(py, 0, std::max(0, std::min(height - 1, 32767))));
}

} // namespace TestPeer
