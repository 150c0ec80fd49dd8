#pragma once

#include "ReceiverCursorFactoryMethod.h"

#include <array>
#include <cstdint>
#include <memory>

class QCursor;
struct _XDisplay;

namespace Imagery {
struct IImage;
}

namespace Utilities {
class CursorBitmap;
}

namespace Cursors {

class CursorMask;

// The cursor factory for an X11 display: X11-sender shapes through
// XCreatePixmapCursor, Windows shapes through X Render (colour and alpha) or
// as two-colour cursors. Every size, hot spot and image length of a shape is
// checked against its data before use; a shape that fails keeps the previous
// cursor. See ReceiverCursorFactoryMethod for threads and ownership.
class X11ReceiverCursorFactoryMethod final : public ReceiverCursorFactoryMethod
{
public:
    // display null: no X cursors are made (handle 0), only the bitmaps.
    explicit X11ReceiverCursorFactoryMethod(_XDisplay* display);
    ~X11ReceiverCursorFactoryMethod() override;
    X11ReceiverCursorFactoryMethod(const X11ReceiverCursorFactoryMethod&) = delete;
    X11ReceiverCursorFactoryMethod& operator=(const X11ReceiverCursorFactoryMethod&) = delete;

    ReceiverCursor* createCursor(const ICursorShapeData& shape) override;
    void destroyOldCursor() override;

    Utilities::Bitmap* getAndBitmap() const override;
    Utilities::Bitmap* getXorBitmap() const override;
    bool getShapeHasAlpha() const override { return m_shapeHasAlpha; }
    int getShapeWidth() const override { return m_shapeWidth; }
    int getShapeHeight() const override { return m_shapeHeight; }
    int getShapeHotX() const override { return m_shapeHotX; }
    int getShapeHotY() const override { return m_shapeHotY; }

    // The replaced cursor waiting for destroyOldCursor (for tests).
    ReceiverCursor* oldCursor() const { return m_oldCursor; }
    // [0] foreground, [1] background of the last X11-sender shape (0xAARRGGBB).
    const std::array<uint32_t, 2>& x11ColorTable() const { return m_x11ColorTable; }

    // Rewrites a Windows AND/XOR pair (Align8) in place into a bitmap/mask
    // pair for a two-colour X cursor (bitmap 1 = black, mask 1 = shown), with
    // white borders around runs of screen-inverting pixels.
    static void translateWindowsMasksToX(CursorMask& andMask, CursorMask& xorMask, int width,
                                         int height);

private:
    using Slot = std::unique_ptr<Utilities::CursorBitmap>;

    ReceiverCursor* createFromX11Cursor(const ICursorShapeData& shape);
    void constructBitmapsFromImages(const unsigned char* source, const unsigned char* mask,
                                    int width, int height, int bytesPerRow, bool lsbFirst);
    ReceiverCursor* createFromWindowsCursor(const ICursorShapeData& shape);
    void andMaskFromImage(const Imagery::IImage& image, CursorMask& mask);
    void andMaskFromAlpha(const Imagery::IImage& image, CursorMask& mask);
    void xorMaskFromImage(const Imagery::IImage& image, CursorMask& mask);
    void xorMaskFromDeepImage(const Imagery::IImage& image, CursorMask& mask);
    void maskFromOneBitImage(const Imagery::IImage& image, CursorMask& mask, Slot& slot);
    ReceiverCursor* colourCursor(const ICursorShapeData& shape, CursorMask& andMask, bool alpha);
    ReceiverCursor* twoColourCursor(const ICursorShapeData& shape, CursorMask& andMask,
                                    CursorMask& xorMask);
    ReceiverCursor* wrap(unsigned long cursor, std::unique_ptr<QCursor> qcursor) const;
    bool canMakeQCursors() const;

    static void refreshSlot(Slot& slot, int width, int height);
    static void fillFromMask(Utilities::CursorBitmap& bitmap, CursorMask& mask);

    _XDisplay* m_display;
    ReceiverCursor* m_cursor;
    ReceiverCursor* m_oldCursor = nullptr;
    Slot m_andBitmap;
    Slot m_xorBitmap;
    bool m_shapeHasAlpha = false;
    int m_shapeWidth = 0;
    int m_shapeHeight = 0;
    int m_shapeHotX = 0;
    int m_shapeHotY = 0;
    std::array<uint32_t, 2> m_x11ColorTable = {0x00000000u, 0xFFFFFFFFu};
    const std::array<uint32_t, 2> m_monoColorTable = {0x00000000u, 0xFFFFFFFFu};
};

} // namespace Cursors
