#pragma once

namespace Utilities {
class Bitmap;
}

namespace Receiver {

// Changes a rectangle of an off-screen copy of the frame buffer on its way to
// the screen (a tint, an overlaid picture). Called by the DecorationManager on
// the thread that paints, under the display model's mutex; owned by the manager.
class BitmapDecorator
{
public:
    // The rectangle lies inside the bitmap: the manager cuts it before.
    virtual void decorateBitmap(Utilities::Bitmap* bitmap, int x, int y, int width, int height) = 0;
    virtual ~BitmapDecorator() = default;
};

} // namespace Receiver
