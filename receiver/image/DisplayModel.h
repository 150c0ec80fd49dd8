#pragma once

#include "ICursorFactory.h"

#include <QCursor>
#include <QObject>
#include <QRecursiveMutex>

#include <memory>

class QEvent;


namespace Utilities {
class Bitmap;
} // namespace Utilities

namespace Receiver {

// What one session shows: the 32-bit frame buffer the decoders write into,
// the dirty extents the view repaints, the sender's cursor and the floor-owner
// flag; it turns the image servant's calls into signals for the view and the
// session.
//
// Threads: the image servant calls modifyRect, copyRect, updateExtents,
// intermediate, end and setResolution on Ice threads inside its monitor, and
// holds mutex() while a decoder writes into the frame buffer; cursor position
// comes on Ice threads; cursor shape and floor owner are posted and applied on
// the GUI thread (customEvent); the view reads the public members under
// mutex(). Lock order: servant monitor, then mutex(), then the view's locks.
// Ownership: the session owns the model; the model owns the frame buffer,
// which is replaced only by setResolution.
class DisplayModel : public QObject
{
    Q_OBJECT

public:
    // parent and name are not used: the model has no Qt parent. The cursor
    // factory comes from the model's maker, as the cursor classes live in a
    // library above this one; it must not be null. Frame buffers come from
    // Utilities::ReceiverBitmapFactory::createReceiverBitmap, on the
    // application's X display. The first frame buffer is 1024 x 768, black,
    // all dirty.
    DisplayModel(QObject* parent, const char* name, std::unique_ptr<Cursors::ICursorFactory> cursorFactory);
    ~DisplayModel() override;
    DisplayModel(const DisplayModel&) = delete;
    DisplayModel& operator=(const DisplayModel&) = delete;

    // Makes a new w x h frame buffer when the size differs (pixels not
    // cleared, extents = whole frame), then emits signalResolutionModified with
    // the size the model has. When the bitmap cannot be made, the model has the
    // new size and no frame buffer (null) until a later resize makes one. A
    // size outside 1..16384 a side is refused with an ERROR line and the old
    // frame buffer stays.
    void setResolution(int width, int height);
    // Black frame, all dirty, floor owner false, default cursor.
    void clear();
    // Black rectangle (cut to the frame), added to the extents, bufferChanged.
    void clearRect(int x, int y, int width, int height);
    void updateExtents(int x, int y, int width, int height);
    void resetExtents();
    // Emits bufferModify with mutex() held.
    void modifyRect(int x, int y, int width, int height);
    // Moves a rectangle inside the frame (clipped, overlap-safe), then bufferCopy.
    void copyRect(int x, int y, int width, int height, int srcX, int srcY);
    // bufferChanged unless global image update is on.
    void intermediate();
    // bufferChanged, then bufferEnd.
    void end();
    void updateCursorPosition(short x, short y);
    // Posts a copy of the shape to the GUI thread.
    void updateCursorShape(const Cursors::ICursorShapeData& shape);
    // GUI thread: makes the cursor, then signalCursorShapeChanged with mutex() held.
    void doUpdateCursorShape(const Cursors::ICursorShapeData& shape);
    // Posts the flag to the GUI thread.
    void updateFloorOwner(bool owner);
    void doUpdateFloorOwner(bool owner);
    // The cursor factory's software-cursor bitmaps.
    Utilities::Bitmap* getCursorAndMaskBitmap();
    Utilities::Bitmap* getCursorXorMaskBitmap();

    int getDisplayWidth() const { return m_width; }
    int getDisplayHeight() const { return m_height; }
    QRecursiveMutex& mutex() { return m_mutex; }

    // Read by the view under mutex(); m_width, m_height and m_frameBuffer also
    // by the servant inside its monitor; m_globalImageUpdate set by the session.
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 32;
    int m_bytesPerPixel = 4;
    int m_extentLeft = 0;
    int m_extentRight = 0;
    int m_extentTop = 0;
    int m_extentBottom = 0;
    int m_frameSize = 0;
    bool m_globalImageUpdate = false;
    std::unique_ptr<Utilities::Bitmap> m_frameBuffer;
    short m_cursorX = 0;
    short m_cursorY = 0;
    short m_cursorWidth = 0;
    short m_cursorHeight = 0;
    short m_cursorHotX = 0;
    short m_cursorHotY = 0;
    bool m_cursorHasAlpha = false;
    QCursor* m_currentCursor = nullptr;
    bool m_floorOwner = false;

signals:
    void bufferChanged();
    void bufferEnd();
    void bufferCopy(int x, int y, int width, int height);
    void bufferModify(int x, int y, int width, int height);
    void signalResolutionModified(int w, int h);
    void signalCursorShapeChanged();
    void signalCursorPositionChanged();
    void signalFloorOwnerChanged();

protected:
    void customEvent(QEvent* event) override;

private:
    QRecursiveMutex m_mutex;
    std::unique_ptr<Cursors::ICursorFactory> m_cursorFactory;
    QCursor m_defaultCursor;
};

} // namespace Receiver
