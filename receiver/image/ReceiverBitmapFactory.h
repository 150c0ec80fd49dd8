#pragma once

namespace Utilities {

class Bitmap;

// Makes the bitmaps of the receiver. The caller owns what it gets and deletes
// it through Bitmap. Any thread; the X11 factory uses the application's one
// display connection, which is initialised for threads at start-up.
class ReceiverBitmapFactory
{
public:
    virtual ~ReceiverBitmapFactory() = default;

    // A new bitmap, or null (with one logged error line) when it cannot be made.
    virtual Bitmap* createBitmap(int width, int height, int bitsPerPixel) = 0;

    // createBitmap of a temporary X11ReceiverBitmapFactory on the application's display.
    static Bitmap* createReceiverBitmap(int width, int height, int bitsPerPixel);
};

} // namespace Utilities
