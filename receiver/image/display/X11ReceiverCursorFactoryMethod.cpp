#include "X11ReceiverCursorFactoryMethod.h"

#include "CursorBitmap.h"
#include "CursorException.h"
#include "CursorMask.h"
#include "Logger.h"
#include "ReceiverCursor.h"
#include "XCursorBuilder.h"

#include <Cursors.h>

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QX11Info>

#include <cstring>
#include <vector>

namespace Cursors {

namespace {

constexpr int kMaxSide = Utilities::CursorBitmap::kMaxCursorSide;

// Checks a sender's image before any of its bytes are read: a size of 1 to
// kMaxSide a side and at least the bytes that size needs.
void checkImage(const Imagery::IImage& image, int bitsPerPixel)
{
    if (image.width == 0 || image.height == 0)
        throw CursorException(L"Attempt to allocate zero size mask");
    if (image.width < 0 || image.height < 0 || image.width > kMaxSide || image.height > kMaxSide)
        throw CursorException(L"X11ReceiverCursorFactoryMethod: cursor image size out of range");
    uint64_t rowBytes = bitsPerPixel == 1 ? (uint64_t(image.width) + 7) / 8 : uint64_t(image.width) * 4;
    if (image.data.size() < rowBytes * uint64_t(image.height))
        throw CursorException(L"X11ReceiverCursorFactoryMethod: cursor image shorter than its size");
}

void checkHotSpot(int hotX, int hotY, int width, int height)
{
    if (hotX < 0 || hotY < 0 || hotX >= width || hotY >= height)
        throw CursorException(L"X11ReceiverCursorFactoryMethod: hot spot outside the cursor");
}

const unsigned char* bytesOf(const Imagery::IImage& image)
{
    return reinterpret_cast<const unsigned char*>(image.data.data());
}

uint32_t pixelAt(const unsigned char* bytes, size_t index)
{
    const unsigned char* p = bytes + index * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t premultiply(uint32_t argb)
{
    uint32_t a = argb >> 24;
    auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | channel((argb >> 16) & 0xFF) << 16 | channel((argb >> 8) & 0xFF) << 8 |
           channel(argb & 0xFF);
}

bool bitAt(const unsigned char* row, int x, bool lsbFirst)
{
    unsigned char byte = row[x / 8];
    return lsbFirst ? (byte >> (x % 8)) & 1 : (byte >> (7 - x % 8)) & 1;
}

} // namespace

ReceiverCursorFactoryMethod* ReceiverCursorFactoryMethod::createInstance()
{
    return new X11ReceiverCursorFactoryMethod(QX11Info::display());
}

X11ReceiverCursorFactoryMethod::X11ReceiverCursorFactoryMethod(_XDisplay* display)
    : m_display(display), m_cursor(ReceiverCursor::arrow(display))
{
}

X11ReceiverCursorFactoryMethod::~X11ReceiverCursorFactoryMethod()
{
    delete m_cursor;
    delete m_oldCursor;
}

Utilities::Bitmap* X11ReceiverCursorFactoryMethod::getAndBitmap() const { return m_andBitmap.get(); }

Utilities::Bitmap* X11ReceiverCursorFactoryMethod::getXorBitmap() const { return m_xorBitmap.get(); }

ReceiverCursor* X11ReceiverCursorFactoryMethod::createCursor(const ICursorShapeData& shape)
{
    try {
        ReceiverCursor* made = shape.senderType == WindowsSender ? createFromWindowsCursor(shape)
                                                                 : createFromX11Cursor(shape);
        // A cursor two shapes old: every view moved past it long ago.
        delete m_oldCursor;
        m_oldCursor = m_cursor;
        m_cursor = made;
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

ReceiverCursor* X11ReceiverCursorFactoryMethod::wrap(unsigned long cursor,
                                                     std::unique_ptr<QCursor> qcursor) const
{
    if (m_display && !cursor)
        throw CursorException(L"X11ReceiverCursorFactoryMethod: the X server made no cursor");
    return new ReceiverCursor(m_display, cursor, std::move(qcursor));
}

bool X11ReceiverCursorFactoryMethod::canMakeQCursors() const
{
    return m_display && qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

void X11ReceiverCursorFactoryMethod::refreshSlot(Slot& slot, int width, int height)
{
    if (slot && slot->getWidth() == width && slot->getHeight() == height)
        return;
    slot.reset();
    slot = std::make_unique<Utilities::CursorBitmap>(width, height);
}

// ---- X11 senders -------------------------------------------------------------

ReceiverCursor* X11ReceiverCursorFactoryMethod::createFromX11Cursor(const ICursorShapeData& shape)
{
    if (shape.width < 1 || shape.height < 1 || shape.width > kMaxSide || shape.height > kMaxSide)
        throw CursorException(L"X11ReceiverCursorFactoryMethod::createFromX11Cursor: cursor size "
                              L"out of range");
    int rowPixels = 2;
    while (shape.width > rowPixels)
        rowPixels *= 2;
    int bytesPerRow = (rowPixels + 31) / 32 * 4;
    size_t needed = size_t(bytesPerRow) * size_t(shape.height);
    if (shape.andMask.data.size() < needed || shape.xorMask.data.size() < needed)
        throw CursorException(L"X11ReceiverCursorFactoryMethod::createFromX11Cursor: cursor "
                              L"bitmap shorter than its size");
    checkHotSpot(shape.hotX, shape.hotY, rowPixels, shape.height);

    auto highByte = [](short channel) { return uint32_t(uint16_t(channel)) >> 8; };
    m_x11ColorTable[0] = 0xFF000000u | highByte(shape.foreRed) << 16 |
                         highByte(shape.foreGreen) << 8 | highByte(shape.foreBlue);
    m_x11ColorTable[1] = 0xFF000000u | highByte(shape.backRed) << 16 |
                         highByte(shape.backGreen) << 8 | highByte(shape.backBlue);

    const unsigned char* source = bytesOf(shape.andMask);
    const unsigned char* mask = bytesOf(shape.xorMask);
    constructBitmapsFromImages(source, mask, rowPixels, shape.height, bytesPerRow, shape.lsbFirst);

    if (!m_display)
        return wrap(0, nullptr);
    QImage picture(m_xorBitmap->bits(), rowPixels, shape.height, rowPixels * 4,
                   QImage::Format_ARGB32);
    std::unique_ptr<QCursor> qcursor;
    if (canMakeQCursors())
        qcursor = std::make_unique<QCursor>(QPixmap::fromImage(picture.copy()), shape.hotX,
                                            shape.hotY);
    XCursorBuilder::Colour fg = {uint16_t(shape.foreRed), uint16_t(shape.foreGreen),
                                 uint16_t(shape.foreBlue)};
    XCursorBuilder::Colour bg = {uint16_t(shape.backRed), uint16_t(shape.backGreen),
                                 uint16_t(shape.backBlue)};
    return wrap(XCursorBuilder::pixmapCursor(m_display, source, mask, rowPixels, shape.height,
                                             bytesPerRow, shape.lsbFirst, fg, bg, shape.hotX,
                                             shape.hotY),
                std::move(qcursor));
}

void X11ReceiverCursorFactoryMethod::constructBitmapsFromImages(const unsigned char* source,
                                                                const unsigned char* mask,
                                                                int width, int height,
                                                                int bytesPerRow, bool lsbFirst)
{
    refreshSlot(m_andBitmap, width, height);
    refreshSlot(m_xorBitmap, width, height);
    auto* andPixels = reinterpret_cast<uint32_t*>(m_andBitmap->bits());
    auto* xorPixels = reinterpret_cast<uint32_t*>(m_xorBitmap->bits());
    for (int y = 0; y < height; ++y) {
        const unsigned char* sourceRow = source + size_t(y) * bytesPerRow;
        const unsigned char* maskRow = mask + size_t(y) * bytesPerRow;
        for (int x = 0; x < width; ++x) {
            size_t i = size_t(y) * width + x;
            bool shown = bitAt(maskRow, x, lsbFirst);
            bool foreground = bitAt(sourceRow, x, lsbFirst);
            andPixels[i] = shown ? m_monoColorTable[0] : m_monoColorTable[1];
            xorPixels[i] = shown ? m_x11ColorTable[foreground ? 0 : 1] : 0;
        }
    }
}

// ---- Windows senders ---------------------------------------------------------

void X11ReceiverCursorFactoryMethod::fillFromMask(Utilities::CursorBitmap& bitmap, CursorMask& mask)
{
    auto* pixels = reinterpret_cast<uint32_t*>(bitmap.bits());
    int width = bitmap.getWidth();
    for (int y = 0; y < bitmap.getHeight(); ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char byte = mask[unsigned(y) * mask.bytesPerRow + unsigned(x) / 8];
            bool set = (byte >> (7 - x % 8)) & 1;
            pixels[size_t(y) * width + x] = set ? 0xFFFFFFFFu : 0x00000000u;
        }
    }
}

void X11ReceiverCursorFactoryMethod::maskFromOneBitImage(const Imagery::IImage& image,
                                                         CursorMask& mask, Slot& slot)
{
    checkImage(image, 1);
    mask.initAligned(unsigned(image.width), unsigned(image.height), 0, Align8);
    const unsigned char* bytes = bytesOf(image);
    size_t rowBytes = (size_t(image.width) + 7) / 8;
    for (int r = 0; r < image.height; ++r)
        mask.setRow(unsigned(r), bytes + size_t(r) * rowBytes);
    refreshSlot(slot, image.width, image.height);
    fillFromMask(*slot, mask);
}

void X11ReceiverCursorFactoryMethod::andMaskFromImage(const Imagery::IImage& image, CursorMask& mask)
{
    maskFromOneBitImage(image, mask, m_andBitmap);
}

void X11ReceiverCursorFactoryMethod::xorMaskFromImage(const Imagery::IImage& image, CursorMask& mask)
{
    maskFromOneBitImage(image, mask, m_xorBitmap);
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
            if (bytes[(size_t(y) * image.width + x) * 4 + 3] != 255)
                mask[unsigned(y) * mask.bytesPerRow + unsigned(x) / 8] |=
                    static_cast<unsigned char>(1 << (7 - x % 8));
        }
    }
    refreshSlot(m_andBitmap, image.width, image.height);
    fillFromMask(*m_andBitmap, mask);
}

void X11ReceiverCursorFactoryMethod::xorMaskFromDeepImage(const Imagery::IImage& image,
                                                          CursorMask& mask)
{
    if (image.width < 0 || image.height < 0 || image.width > kMaxSide || image.height > kMaxSide)
        throw CursorException(L"X11ReceiverCursorFactoryMethod: cursor image size out of range");
    mask.initAligned(unsigned(image.width), unsigned(image.height), char(0xFF), Align8);
    if (image.bitsPerPixel != 32)
        return;
    checkImage(image, 32);
    const unsigned char* bytes = bytesOf(image);
    QImage colour(bytes, image.width, image.height, image.width * 4, QImage::Format_RGB32);
    QImage mono = colour.convertToFormat(QImage::Format_Mono);
    mono.invertPixels();
    for (int r = 0; r < image.height; ++r)
        mask.setRow(unsigned(r), mono.constScanLine(r));
    refreshSlot(m_xorBitmap, image.width, image.height);
    std::memcpy(m_xorBitmap->bits(), bytes, size_t(image.width) * size_t(image.height) * 4);
}

ReceiverCursor* X11ReceiverCursorFactoryMethod::createFromWindowsCursor(const ICursorShapeData& shape)
{
    bool alphaForm = shape.hasAlpha && shape.andMask.width == 0;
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

    if (andMask.width != xorMask.width || andMask.height != xorMask.height)
        throw CursorException(L"X11ReceiverCursorFactoryMethod::createFromWindowsCursor cursor "
                              L"mask sizes do not match");
    if (uint32_t(shape.width) != andMask.width || uint32_t(shape.height) != andMask.height)
        throw CursorException(L"X11ReceiverCursorFactoryMethod::createFromWindowsCursor cursor "
                              L"size does not match its masks");
    checkHotSpot(shape.hotX, shape.hotY, shape.width, shape.height);

    // The colour cursor reads the XOR image as 32-bit pixels: only such images take it.
    if (shape.xorMask.bitsPerPixel == 32 && XCursorBuilder::hasRender(m_display))
        return colourCursor(shape, andMask, alphaForm);
    return twoColourCursor(shape, andMask, xorMask);
}

ReceiverCursor* X11ReceiverCursorFactoryMethod::colourCursor(const ICursorShapeData& shape,
                                                             CursorMask& andMask, bool alpha)
{
    int width = shape.width;
    int height = shape.height;
    unsigned rowBytes = (unsigned(width) + 7) / 8;
    for (int y = 0; y < height; ++y)
        for (unsigned b = 0; b < rowBytes; ++b) {
            unsigned char& byte = andMask[unsigned(y) * andMask.bytesPerRow + b];
            byte = static_cast<unsigned char>(~byte);
        }
    const unsigned char* bytes = bytesOf(shape.xorMask);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            size_t i = size_t(y) * width + x;
            uint32_t pixel = pixelAt(bytes, i);
            if (alpha) {
                pixels[i] = premultiply(pixel);
            } else {
                unsigned char byte = andMask[unsigned(y) * andMask.bytesPerRow + unsigned(x) / 8];
                bool opaque = (byte >> (7 - x % 8)) & 1;
                pixels[i] = opaque ? 0xFF000000u | (pixel & 0x00FFFFFFu) : 0u;
            }
        }
    }
    std::unique_ptr<QCursor> qcursor;
    if (canMakeQCursors()) {
        QImage picture(reinterpret_cast<const uchar*>(pixels.data()), width, height, width * 4,
                       QImage::Format_ARGB32_Premultiplied);
        qcursor = std::make_unique<QCursor>(QPixmap::fromImage(picture.copy()), shape.hotX,
                                            shape.hotY);
    }
    return wrap(XCursorBuilder::argbCursor(m_display, pixels.data(), width, height, shape.hotX,
                                           shape.hotY),
                std::move(qcursor));
}

ReceiverCursor* X11ReceiverCursorFactoryMethod::twoColourCursor(const ICursorShapeData& shape,
                                                                CursorMask& andMask,
                                                                CursorMask& xorMask)
{
    translateWindowsMasksToX(andMask, xorMask, shape.width, shape.height);
    if (!m_display)
        return wrap(0, nullptr);
    std::unique_ptr<QCursor> qcursor;
    if (canMakeQCursors()) {
        QSize size(shape.width, shape.height);
        qcursor = std::make_unique<QCursor>(
            QBitmap::fromData(size, andMask.get(), QImage::Format_Mono),
            QBitmap::fromData(size, xorMask.get(), QImage::Format_Mono), shape.hotX, shape.hotY);
    }
    XCursorBuilder::Colour black = {0, 0, 0};
    XCursorBuilder::Colour white = {0xFFFF, 0xFFFF, 0xFFFF};
    return wrap(XCursorBuilder::pixmapCursor(m_display, andMask.get(), xorMask.get(), shape.width,
                                             shape.height, int(andMask.bytesPerRow), false, black,
                                             white, shape.hotX, shape.hotY),
                std::move(qcursor));
}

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
            a[ai] = static_cast<unsigned char>(~a[ai]);
            x[xi] = static_cast<unsigned char>(x[xi] ^ a[ai]);
            for (unsigned k = 0; k < 8 && 8 * b + k < unsigned(width); ++k) {
                auto m = static_cast<unsigned char>(1u << (7 - k));
                if ((a[ai] & m) != (x[xi] & m)) {
                    a[ai] = static_cast<unsigned char>(a[ai] ^ m);
                    x[xi] = static_cast<unsigned char>(x[xi] ^ m);
                }
                if (!(x[xi] & m) && (a[ai] & m)) {
                    x[xi] = static_cast<unsigned char>(x[xi] | m);
                    if (!run) {
                        if (k > 0)
                            whiten(ai, xi, static_cast<unsigned char>(m << 1));
                        else if (b > 0)
                            whiten(ai - 1, xi - 1, 1);
                        run = true;
                    }
                } else if (run) {
                    whiten(ai, xi, m);
                    run = false;
                }
            }
        }
    }
}

} // namespace Cursors
