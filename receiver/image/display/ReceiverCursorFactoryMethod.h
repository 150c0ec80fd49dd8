#pragma once

namespace Utilities {
class Bitmap;
}

namespace Cursors {

struct ICursorShapeData;
class ReceiverCursor;

// Turns the sender's pointer shapes into X cursors for the session window and
// into the AND and XOR bitmaps with which views draw the cursor themselves.
//
// Thread: the GUI thread only, from the display model's event handler under its
// recursive mutex; views read the bitmaps under that same mutex.
// Calling order for every shape: createCursor, read the accessors, let every
// view switch to the returned cursor, then destroyOldCursor, which frees the
// cursor that was replaced (so no view ever shows a freed X cursor).
// Ownership: the factory owns the cursors and bitmaps it hands out; a bitmap
// or cursor pointer is good until the next createCursor (the replaced cursor
// until destroyOldCursor).
class ReceiverCursorFactoryMethod
{
public:
    virtual ~ReceiverCursorFactoryMethod() = default;

    // Converts the shape and makes it current; a shape that does not convert is
    // logged and the current cursor is returned unchanged. Never null.
    virtual ReceiverCursor* createCursor(const ICursorShapeData& shape) = 0;
    virtual void destroyOldCursor() = 0;

    // The current shape's software bitmaps (null before the first shape) and
    // the recorded values of the last shape that converted.
    virtual Utilities::Bitmap* getAndBitmap() const = 0;
    virtual Utilities::Bitmap* getXorBitmap() const = 0;
    virtual bool getShapeHasAlpha() const = 0;
    virtual int getShapeWidth() const = 0;
    virtual int getShapeHeight() const = 0;
    virtual int getShapeHotX() const = 0;
    virtual int getShapeHotY() const = 0;

    // A new X11 factory on the application's X connection; the caller owns it.
    static ReceiverCursorFactoryMethod* createInstance();
};

} // namespace Cursors
