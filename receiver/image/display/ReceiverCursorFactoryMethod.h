#pragma once

class QCursor;

namespace Cursors {

struct ICursorShapeData;

// Turns the sender's pointer shapes into the QCursor that the session window
// shows and into the AND and XOR bitmaps with which views draw the cursor
// themselves (the implementation's accessors).
//
// Thread: the GUI thread only, from the display model's event handler under its
// recursive mutex; views read the bitmaps under that same mutex.
// Calling order for every shape: createCursor, read the accessors, let every
// view switch to the returned cursor, then destroyOldCursor, which deletes the
// cursor that was replaced (so no view ever shows a deleted cursor).
// Ownership: the factory owns the cursors and bitmaps it hands out; a bitmap
// or cursor pointer is good until the next createCursor (the replaced cursor
// until destroyOldCursor).
class ReceiverCursorFactoryMethod
{
public:
    virtual ~ReceiverCursorFactoryMethod() = default;

    // Converts the shape and makes it current; a shape that does not convert is
    // logged and the current cursor is returned unchanged. Never null.
    virtual QCursor* createCursor(const ICursorShapeData& shape) = 0;
    virtual void destroyOldCursor() = 0;

    // A new X11 factory; the caller owns it and deletes it through this base.
    static ReceiverCursorFactoryMethod* createInstance();
};

} // namespace Cursors
