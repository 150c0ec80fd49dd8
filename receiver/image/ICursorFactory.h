#pragma once

#include <Cursors.h>

class QCursor;

namespace Utilities {
class Bitmap;
}

namespace Cursors {

// Turns the sender's cursor shapes into a cursor to show and software-cursor
// bitmaps. Owned by the display model; called on the GUI thread under the
// model's mutex. Everything it returns stays its own.
class ICursorFactory
{
public:
    virtual ~ICursorFactory() = default;

    // Makes the cursor of shape and records its size, hot spot and alpha flag;
    // keeps the cursor it replaces until destroyOldCursor.
    virtual QCursor* createCursor(const ICursorShapeData& shape) = 0;
    virtual short getWidth() const = 0;
    virtual short getHeight() const = 0;
    virtual short getHotX() const = 0;
    virtual short getHotY() const = 0;
    virtual bool hasAlpha() const = 0;
    // Frees the replaced cursor, once every user has switched to the new one.
    virtual void destroyOldCursor() = 0;
    virtual Utilities::Bitmap* getCursorAndMaskBitmap() = 0;
    virtual Utilities::Bitmap* getCursorXorMaskBitmap() = 0;
};

} // namespace Cursors
