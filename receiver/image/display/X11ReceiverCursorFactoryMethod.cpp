/*
 * Builds a QCursor from a sender's cursor shape and keeps its pixels in two 32-bit bitmaps, one
 * for the AND and one for the XOR side. createCursor chooses the path by sender type; both paths
 * check the shape and set m_cursor last, so a CursorException leaves the previous cursor current.
 * The Windows path works on two CursorMask objects, the X11 path on 1-bit QImages, and either can
 * end in a colour or a two-colour cursor. destroyOldCursor belongs between two successful
 * createCursor calls, since m_oldCursor holds one cursor.
 */
#include "X11ReceiverCursorFactoryMethod.h"

#include "CursorBitmap.h"
#include "CursorException.h"
#include "CursorMask.h"
#include "Logger.h"

#include <Cursors.h>

#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QX11Info>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

#include <cstring>
#include <vector>

namespace Cursors {

namespace {

constexpr int kMaxSide = X11ReceiverCursorFactoryMethod::kMaxCursorSide;

// Checks a sender's image before any of its bytes are read: a size of 1 to
// kMaxSide a side and at least the bytes that size needs.
void checkImage(const Imagery::IImage& image, int bitsPerPixel)
{
    if (image.width == 0 || image.height == 0)
        throw CursorException(L"Attempt to allocate zero size mask");
    if (image.width < 0 || image.height < 0 || image.width > kMaxSide || image.height > kMaxSide)
        throw CursorException(L"X11ReceiverCursorFactoryMethod: cursor image size out of range");
    // Rows of a 1-bit image are rounded up to whole bytes and not padded further: width 33 takes 5
    // bytes, against 132 at 32 bits.
    uint64_t rowBytes = bitsPerPixel == 1 ? (uint64_t(image.width) + 7) / 8 : uint64_t(image.width) * 4;
    if (image.data.size() < rowBytes * uint64_t(image.height))
        throw CursorException(L"X11ReceiverCursorFactoryMethod: cursor image shorter than its size");
}

// The server refuses a cursor whose hot spot lies outside it.
void checkHotSpot(int hotX, int hotY, int width, int height)
{
    if (hotX < 0 || hotY < 0 || hotX >= width || hotY >= height)
        throw CursorException(L"X11ReceiverCursorFactoryMethod: hot spot outside the cursor");
}

const unsigned char* bytesOf(const Imagery::IImage& image)
{
    return reinterpret_cast<const unsigned char*>(image.data.data());
}

// True when the application's display has X Render 0.5 or later, which Qt's X
// platform needs to make a cursor of a colour picture.
bool displayHasRender()
{
    // Off the X11 platform there is no display; the answer is then false and callers make a
    // two-colour cursor.
    Display* display = QX11Info::isPlatformX11() ? QX11Info::display() : nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    return display && XRenderQueryExtension(display, &event, &error) &&
           XRenderQueryVersion(display, &major, &minor) && (major > 0 || minor >= 5);
}

// The bitmap in a slot, reused when it has the size, else a new one.
void refreshSlot(Utilities::Bitmap*& slot, int width, int height)
{
    if (slot && slot->getWidth() == width && slot->getHeight() == height)
        return;
    delete slot;
    // Nulled before the allocation: if that throws, the destructor would otherwise delete the old
    // bitmap a second time.
    slot = nullptr;
    slot = new Utilities::CursorBitmap(width, height);
}

// Copies an image's bytes into a bitmap's pixels.
void copyInto(Utilities::Bitmap* bitmap, const QImage& image, size_t bytes)
{
    std::memcpy(bitmap->getBitmapBits()->getBits(), image.constBits(), bytes);
}

} // namespace

ReceiverCursorFactoryMethod* ReceiverCursorFactoryMethod::createInstance()
{
    return new X11ReceiverCursorFactoryMethod;
}

// Starts with the arrow, so createCursor has a cursor to return even when the first shape is
// refused. In the mono table a clear bit becomes 0x00000000 and a set bit 0xFFFFFFFF; an X11 shape
// overwrites the other table with its own colours.
X11ReceiverCursorFactoryMethod::X11ReceiverCursorFactoryMethod()
    : m_cursor(new QCursor(Qt::ArrowCursor)), m_x11ColorTable{0x00000000u, 0xFFFFFFFFu},
      m_monoColorTable{0x00000000u, 0xFFFFFFFFu}
{
}

X11ReceiverCursorFactoryMethod::~X11ReceiverCursorFactoryMethod()
{
    delete m_cursor;
    delete m_andBitmap;
    delete m_xorBitmap;
}

// The factory keeps ownership of the returned cursor. After a CursorException it is the same
// pointer as before the call.
QCursor* X11ReceiverCursorFactoryMethod::createCursor(const ICursorShapeData& shape)
{
    QCursor* previous = m_cursor;
    try {
        if (shape.senderType == WindowsSender)
            createFromWindowsCursor(shape);
        else
            createFromX11Cursor(shape);
        // Reached only when the new cursor exists. The replaced one is kept, so a caller still
        // using it can switch first and then call destroyOldCursor.
        m_oldCursor = previous;
        m_shapeWidth = shape.width;
        m_shapeHeight = shape.height;
        m_shapeHotX = shape.hotX;
        m_shapeHotY = shape.hotY;
        m_shapeHasAlpha = shape.hasAlpha;
    } catch (const CursorException& e) {
        ZLOG_ERROR("*X11ReceiverCursorFactoryMethod::createCursor failed to translate Windows "
                   "cursor: "
                   << e.message);
    }
    return m_cursor;
}

void X11ReceiverCursorFactoryMethod::destroyOldCursor()
{
    delete m_oldCursor;
    m_oldCursor = nullptr;
}

// ---- X11 senders -------------------------------------------------------------

void X11ReceiverCursorFactoryMethod::createFromX11Cursor(const ICursorShapeData& shape)
{
    if (shape.width < 1 || shape.height < 1 || shape.width > kMaxSide || shape.height > kMaxSide)
        throw CursorException(L"X11ReceiverCursorFactoryMethod::createFromX11Cursor: cursor size "
                              L"out of range");
    // Rows are padded to a power of two, at least 2 pixels, and stored in 32-bit units: width 24
    // gives 32 pixels in 4 bytes, width 48 gives 64 pixels in 8. The cursor is built at this
    // padded width, so the hot spot is checked against rowPixels.
    int rowPixels = 2;
    while (shape.width > rowPixels)
        rowPixels *= 2;
    const int bytesPerRow = (rowPixels + 31) / 32 * 4;
    const size_t needed = size_t(bytesPerRow) * size_t(shape.height);
    if (shape.andMask.data.size() < needed || shape.xorMask.data.size() < needed)
        throw CursorException(L"X11ReceiverCursorFactoryMethod::createFromX11Cursor: cursor "
                              L"bitmap shorter than its size");
    checkHotSpot(shape.hotX, shape.hotY, rowPixels, shape.height);

    const QImage::Format format = shape.lsbFirst ? QImage::Format_MonoLSB : QImage::Format_Mono;
    // Channels are 16-bit values held in a short. Without the cast to uint16_t first, 0x8000 would
    // be negative and its sign bits would spill into the other channels.
    auto highByte = [](short channel) { return uint32_t(uint16_t(channel)) >> 8; };
    // Index 0 is the foreground because constructBitmapsFromImages looks up source XOR mask:
    // inside the mask a set source bit gives 0, and a clear one gives 1, the background.
    m_x11ColorTable[0] = 0xFF000000u | highByte(shape.foreRed) << 16 |
                         highByte(shape.foreGreen) << 8 | highByte(shape.foreBlue);
    m_x11ColorTable[1] = 0xFF000000u | highByte(shape.backRed) << 16 |
                         highByte(shape.backGreen) << 8 | highByte(shape.backBlue);

    // For an X11 sender andMask carries the source bitmap and xorMask the mask. Both images use
    // the sender's bytes in place.
    QImage source(bytesOf(shape.andMask), rowPixels, shape.height, bytesPerRow, format);
    source.setColorTable(m_monoColorTable);
    QImage mask(bytesOf(shape.xorMask), rowPixels, shape.height, bytesPerRow, format);
    mask.setColorTable(m_monoColorTable);
    const QBitmap sourceBitmap = QBitmap::fromImage(source);
    const QBitmap maskBitmap = QBitmap::fromImage(mask);
    // Has to run before the colour branch, which reads its picture from m_xorBitmap.
    constructBitmapsFromImages(source, mask);

    // Qt 5 takes no native X cursor: it makes the cursor itself from a
    // picture. With X Render it makes one of the colour picture the XOR
    // bitmap holds, the sender's colours where the mask is set; without, it
    // makes 1-bit cursors only, black on white, from the source and mask.
    if (displayHasRender()) {
        const QImage picture(m_xorBitmap->getBitmapBits()->getBits(), rowPixels, shape.height,
                             rowPixels * 4, QImage::Format_ARGB32);
        m_cursor = new QCursor(QPixmap::fromImage(picture), shape.hotX, shape.hotY);
    } else {
        m_cursor = new QCursor(sourceBitmap, maskBitmap, shape.hotX, shape.hotY);
    }
}

void X11ReceiverCursorFactoryMethod::constructBitmapsFromImages(QImage& source, QImage& mask)
{
    const int bytesPerLine = source.bytesPerLine();
    const int height = source.height();
    const int width = source.width();
    std::vector<uchar> andBytes(size_t(bytesPerLine) * size_t(height));
    std::vector<uchar> xorBytes(andBytes.size());
    for (int y = 0; y < height; ++y) {
        const uchar* s = source.constScanLine(y);
        const uchar* m = mask.constScanLine(y);
        for (int i = 0; i < bytesPerLine; ++i) {
            // Converts the X pair to the AND/XOR form: outside the mask AND is 1 and keeps the
            // screen, inside it is 0 and XOR selects the colour. One row length serves both
            // images, so they must have the same size.
            andBytes[size_t(y) * size_t(bytesPerLine) + size_t(i)] = uchar(~m[i]);
            xorBytes[size_t(y) * size_t(bytesPerLine) + size_t(i)] = uchar(s[i] ^ m[i]);
        }
    }

    // ARGB32, not RGB32: Qt 5's RGB32 holds opaque pixels only, where the AND
    // pixels must be 0x00000000 and 0xFFFFFFFF and the cleared XOR pixels 0.
    refreshSlot(m_andBitmap, width, height);
    QImage andImage(andBytes.data(), width, height, bytesPerLine, source.format());
    andImage.setColorTable(source.colorTable());
    QImage andPixels;
    if (!source.isNull()) {
        andPixels = andImage.convertToFormat(QImage::Format_ARGB32);
        copyInto(m_andBitmap, andPixels, size_t(andPixels.bytesPerLine()) * size_t(height));
    }

    refreshSlot(m_xorBitmap, width, height);
    QImage xorImage(xorBytes.data(), width, height, bytesPerLine, mask.format());
    xorImage.setColorTable(m_x11ColorTable);
    if (mask.isNull())
        return;
    QImage xorPixels = xorImage.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            // Where the AND pixel is set, masking with table entry 0 makes the pixel transparent.
            // Without this the area outside the mask would show a sender's colour, as both of
            // those are opaque.
            if (!andPixels.isNull() && (andPixels.pixel(x, y) & m_monoColorTable[1]) != 0)
                xorPixels.setPixel(x, y, xorPixels.pixel(x, y) & m_monoColorTable[0]);
        }
    }
    copyInto(m_xorBitmap, xorPixels, size_t(xorPixels.bytesPerLine()) * size_t(height));
}

// ---- Windows senders ---------------------------------------------------------

void X11ReceiverCursorFactoryMethod::fillFromMask(Utilities::Bitmap*& slot, CursorMask& mask,
                                                  int width, int height)
{
    refreshSlot(slot, width, height);
    CursorMask aligned(mask, Align32);
    QImage image(aligned.get(), width, height, int(aligned.bytesPerRow), QImage::Format_Mono);
    image.setColorTable(m_monoColorTable);
    if (image.isNull())
        return;
    // ARGB32, not RGB32: Qt 5's RGB32 makes the clear bits 0xFF000000.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    copyInto(slot, pixels, size_t(height) * size_t(width) * 4);
}

void X11ReceiverCursorFactoryMethod::maskFromOneBitImage(const Imagery::IImage& image,
                                                         CursorMask& mask, Utilities::Bitmap*& slot)
{
    checkImage(image, 1);
    mask.initAligned(unsigned(image.width), unsigned(image.height), 0, Align8);
    const unsigned char* bytes = bytesOf(image);
    const size_t rowBytes = (size_t(image.width) + 7) / 8;
    // Sender rows start every (width + 7) / 8 bytes: at width 33, row 2 begins at byte 10.
    for (int r = 0; r < image.height; ++r)
        mask.setRow(unsigned(r), bytes + size_t(r) * rowBytes);
    fillFromMask(slot, mask, image.width, image.height);
}

void X11ReceiverCursorFactoryMethod::andMaskFromImage(const Imagery::IImage& image, CursorMask& mask)
{
    maskFromOneBitImage(image, mask, m_andBitmap);
}

void X11ReceiverCursorFactoryMethod::andMaskFromAlpha(const Imagery::IImage& image, CursorMask& mask)
{
    if (image.bitsPerPixel != 32)
        throw CursorException(L"X11ReceiverCursorFactoryMethod: alpha cursor without a 32-bit "
                              L"image");
    checkImage(image, 32);
    mask.initAligned(unsigned(image.width), unsigned(image.height), 0, Align8);
    const unsigned char* bytes = bytesOf(image);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Byte 3 of a pixel is its alpha. A value below 255 sets the AND bit, so a
            // half-transparent pixel counts as screen in the mask. Column 10 is bit 5 of byte 1 in
            // its row, value 0x20. The OR relies on the zero fill above.
            if (bytes[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3] != 255)
                mask[unsigned(y) * mask.bytesPerRow + unsigned(x) / 8] |=
                    static_cast<unsigned char>(1 << (7 - x % 8));
        }
    }
    fillFromMask(m_andBitmap, mask, image.width, image.height);
}

void X11ReceiverCursorFactoryMethod::xorMaskFromImage(const Imagery::IImage& image, CursorMask& mask)
{
    maskFromOneBitImage(image, mask, m_xorBitmap);
}

void X11ReceiverCursorFactoryMethod::xorMaskFromDeepImage(const Imagery::IImage& image,
                                                          CursorMask& mask)
{
    // Only the range is checked at this point, because checkImage would demand 4 bytes a pixel
    // from other depths too.
    if (image.width < 0 || image.height < 0 || image.width > kMaxSide || image.height > kMaxSide)
        throw CursorException(L"X11ReceiverCursorFactoryMethod: cursor image size out of range");
    // This fill is the whole result for a depth other than 32, whose pixels are not read.
    mask.initAligned(unsigned(image.width), unsigned(image.height), char(0xFF), Align8);
    if (image.bitsPerPixel != 32)
        return;
    checkImage(image, 32);
    const unsigned char* bytes = bytesOf(image);
    const QImage colour(bytes, image.width, image.height, image.width * 4, QImage::Format_RGB32);
    QImage mono = colour.convertToFormat(QImage::Format_Mono);
    // Qt's conversion sets the bit of a dark pixel; an XOR mask needs it set for a light one.
    mono.invertPixels();
    for (int r = 0; r < image.height; ++r)
        mask.setRow(unsigned(r), mono.constScanLine(r));
    refreshSlot(m_xorBitmap, image.width, image.height);
    std::memcpy(m_xorBitmap->getBitmapBits()->getBits(), bytes,
                size_t(image.width) * size_t(image.height) * 4);
}

void X11ReceiverCursorFactoryMethod::createFromWindowsCursor(const ICursorShapeData& shape)
{
    // An alpha shape without an AND image gets its mask from the pixels' alpha; one that brings an
    // AND image uses that instead.
    const bool alphaForm = shape.hasAlpha && shape.andMask.width == 0;
    CursorMask andMask;
    CursorMask xorMask;
    if (alphaForm)
        andMaskFromAlpha(shape.xorMask, andMask);
    else
        andMaskFromImage(shape.andMask, andMask);
    if (shape.xorMask.bitsPerPixel == 1)
        xorMaskFromImage(shape.xorMask, xorMask);
    else
        xorMaskFromDeepImage(shape.xorMask, xorMask);

    // Later steps walk both masks with one width and height, so the masks must agree with each
    // other and with the shape.
    if (andMask.width != xorMask.width || andMask.height != xorMask.height)
        throw CursorException(L"X11ReceiverCursorFactoryMethod::createFromWindowsCursor cursor "
                              L"mask sizes do not match");
    if (uint32_t(shape.width) != andMask.width || uint32_t(shape.height) != andMask.height)
        throw CursorException(L"X11ReceiverCursorFactoryMethod::createFromWindowsCursor cursor "
                              L"size does not match its masks");
    checkHotSpot(shape.hotX, shape.hotY, shape.width, shape.height);

    // The colour cursor reads the XOR image as 32-bit pixels: a deep image of
    // another depth takes the two-colour cursor (its mask all ones).
    const QSize size(shape.width, shape.height);
    if (displayHasRender() && shape.xorMask.bitsPerPixel == 32) {
        // A colour cursor: the AND mask inverted, a set bit now opaque.
        const unsigned rowBytes = (unsigned(shape.width) + 7) / 8;
        for (int y = 0; y < shape.height; ++y)
            for (unsigned b = 0; b < rowBytes; ++b) {
                unsigned char& byte = andMask[unsigned(y) * andMask.bytesPerRow + b];
                byte = static_cast<unsigned char>(~byte);
            }
        const unsigned char* bytes = bytesOf(shape.xorMask);
        QPixmap pixmap;
        // In the alpha form the pixels' own alpha sets the transparency, partial values included.
        // Otherwise RGB32 ignores the alpha byte and the inverted AND mask decides.
        if (alphaForm) {
            pixmap = QPixmap::fromImage(QImage(bytes, shape.xorMask.width, shape.xorMask.height,
                                               shape.xorMask.width * 4, QImage::Format_ARGB32));
        } else {
            pixmap = QPixmap::fromImage(QImage(bytes, shape.xorMask.width, shape.xorMask.height,
                                               shape.xorMask.width * 4, QImage::Format_RGB32));
            // fromData reads rows of (width + 7) / 8 bytes without padding, which matches masks
            // built with Align8.
            pixmap.setMask(QBitmap::fromData(size, andMask.get(), QImage::Format_Mono));
        }
        m_cursor = new QCursor(pixmap, shape.hotX, shape.hotY);
        return;
    }
    // A two-colour cursor.
    translateWindowsMasksToX(andMask, xorMask, shape.width, shape.height);
    const QBitmap bitmap = QBitmap::fromData(size, andMask.get(), QImage::Format_Mono);
    const QBitmap mask = QBitmap::fromData(size, xorMask.get(), QImage::Format_Mono);
    m_cursor = new QCursor(bitmap, mask, shape.hotX, shape.hotY);
}

// Rewrites the pair in place: a becomes the bitmap of a two-colour QCursor and x its mask. Read as
// AND/XOR, 0/0 is black and becomes 1/1, 0/1 is white and becomes 0/1, 1/0 is screen and becomes
// 0/0. 1/1 inverts the screen, which has no portable counterpart in a QCursor; it becomes black,
// with a white pixel at either end of its run to stand out on a dark background.
void X11ReceiverCursorFactoryMethod::translateWindowsMasksToX(CursorMask& a, CursorMask& x,
                                                              int width, int height)
{
    unsigned rowBytes = (unsigned(width) + 7) / 8;
    auto whiten = [&](unsigned ai, unsigned xi, unsigned char m) {
        a[ai] = static_cast<unsigned char>(a[ai] & ~m);
        x[xi] = static_cast<unsigned char>(x[xi] | m);
    };
    for (int y = 0; y < height; ++y) {
        bool run = false;
        for (unsigned b = 0; b < rowBytes; ++b) {
            unsigned ai = unsigned(y) * a.bytesPerRow + b;
            unsigned xi = unsigned(y) * x.bytesPerRow + b;
            // The byte step comes first, then the bits are corrected. For white, AND 0 and XOR 1,
            // a becomes 1 and x becomes 0; they differ, so both flip to 0 and 1. An inverting
            // pixel, 1 and 1, becomes 0 and 1 and flips to 1 and 0, the pair tested below.
            a[ai] = static_cast<unsigned char>(~a[ai]);
            x[xi] = static_cast<unsigned char>(x[xi] ^ a[ai]);
            // Stops at width, so padding bits in the last byte are not taken for pixels.
            for (unsigned k = 0; k < 8 && 8 * b + k < unsigned(width); ++k) {
                auto m = static_cast<unsigned char>(1u << (7 - k));
                if ((a[ai] & m) != (x[xi] & m)) {
                    a[ai] = static_cast<unsigned char>(a[ai] ^ m);
                    x[xi] = static_cast<unsigned char>(x[xi] ^ m);
                }
                if (!(x[xi] & m) && (a[ai] & m)) {
                    x[xi] = static_cast<unsigned char>(x[xi] | m);
                    if (!run) {
                        // The left neighbour is the next higher bit, or bit 0 of the byte before;
                        // at column 0 there is none. A run in columns 3 and 4 turns columns 2 and
                        // 5 white, whatever they were.
                        if (k > 0)
                            whiten(ai, xi, static_cast<unsigned char>(m << 1));
                        else if (b > 0)
                            whiten(ai - 1, xi - 1, 1);
                        run = true;
                    }
                } else if (run) {
                    // The first pixel after a run is whitened after its own translation, which it
                    // replaces. A run that reaches the end of the row gets no right border.
                    whiten(ai, xi, m);
                    run = false;
                }
            }
        }
    }
}

} // namespace Cursors
