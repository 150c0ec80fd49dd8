#pragma once

#include "ReceiverCursorFactoryMethod.h"

#include <QVector>
#include <QRgb>

class QImage;

namespace Imagery {
struct IImage;
}

namespace Utilities {
class Bitmap;
}

namespace Cursors {

class CursorMask;

// The cursor factory for an X11 display: X11-sender shapes and Windows shapes
// (colour and alpha cursors where the display has X Render, two-colour cursors
// otherwise). Every size, hot spot and image length of a shape is checked
// against its data before use; a shape that fails keeps the previous cursor.
// See ReceiverCursorFactoryMethod for threads and ownership.
class X11ReceiverCursorFactoryMethod final : public ReceiverCursorFactoryMethod
{
public:
    // The largest cursor side accepted from a sender.
    static constexpr int kMaxCursorSide = 1024;

    // Starts with the arrow cursor and no bitmaps.
    X11ReceiverCursorFactoryMethod();
    ~X11ReceiverCursorFactoryMethod() override;
    X11ReceiverCursorFactoryMethod(const X11ReceiverCursorFactoryMethod&) = delete;
    X11ReceiverCursorFactoryMethod& operator=(const X11ReceiverCursorFactoryMethod&) = delete;

    QCursor* createCursor(const ICursorShapeData& shape) override;
    void destroyOldCursor() override;

    // The current shape's software bitmaps (null before the first shape) and
    // the recorded values of the last shape that converted.
    Utilities::Bitmap* getAndBitmap() const { return m_andBitmap; }
    Utilities::Bitmap* getXorBitmap() const { return m_xorBitmap; }
    bool getShapeHasAlpha() const { return m_shapeHasAlpha; }
    int getShapeWidth() const { return m_shapeWidth; }
    int getShapeHeight() const { return m_shapeHeight; }
    int getShapeHotX() const { return m_shapeHotX; }
    int getShapeHotY() const { return m_shapeHotY; }

private:
    void createFromX11Cursor(const ICursorShapeData& shape);
    void constructBitmapsFromImages(QImage& source, QImage& mask);
    void createFromWindowsCursor(const ICursorShapeData& shape);
    void andMaskFromImage(const Imagery::IImage& image, CursorMask& mask);
    void andMaskFromAlpha(const Imagery::IImage& image, CursorMask& mask);
    void xorMaskFromImage(const Imagery::IImage& image, CursorMask& mask);
    void xorMaskFromDeepImage(const Imagery::IImage& image, CursorMask& mask);
    void translateWindowsMasksToX(CursorMask& andMask, CursorMask& xorMask, int width, int height);
    // Refreshes a bitmap slot for width x height and fills it from a 1-bit mask.
    void fillFromMask(Utilities::Bitmap*& slot, CursorMask& mask, int width, int height);
    // The mask of a 1-bit image (rows of whole bytes) and the slot's bitmap from it.
    void maskFromOneBitImage(const Imagery::IImage& image, CursorMask& mask, Utilities::Bitmap*& slot);

    QCursor* m_cursor;
    QCursor* m_oldCursor = nullptr;
    Utilities::Bitmap* m_andBitmap = nullptr;
    Utilities::Bitmap* m_xorBitmap = nullptr;
    bool m_shapeHasAlpha = false;
    int m_shapeWidth = 0;
    int m_shapeHeight = 0;
    int m_shapeHotX = 0;
    int m_shapeHotY = 0;
    QVector<QRgb> m_x11ColorTable;
    QVector<QRgb> m_monoColorTable;
};

} // namespace Cursors
