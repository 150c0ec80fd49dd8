#pragma once

#include <memory>

namespace Utilities {
class Bitmap;
} // namespace Utilities

namespace Receiver {

// Shows a session's traffic: while enabled, each rectangle an image update
// changed is drawn tinted into the window for one frame, red for decoded
// (modified) rectangles and green for copied ones. The frame buffer is never
// changed; a frame's tints are erased before the next frame's are drawn.
//
// Threads: no lock of its own. The display view makes every call under its
// display model's recursive mutex (adds and apply on the Ice thread of the image
// update, creation and release on the GUI thread or that Ice thread).
// Ownership: owns its overlay and scratch bitmaps; the frame buffer and the
// window passed to apply and clean stay the caller's.
class Colorizer
{
public:
    // One side of a bounding box: right and bottom exclusive.
    struct Extents {
        unsigned left;
        unsigned right;
        unsigned top;
        unsigned bottom;
    };

    // Makes both bitmaps width x height at 32 bits per pixel
    // (Utilities::ReceiverBitmapFactory::createReceiverBitmap). When a bitmap
    // cannot be made the colorizer logs once and draws nothing.
    Colorizer(unsigned width, unsigned height);
    virtual ~Colorizer();
    Colorizer(const Colorizer&) = delete;
    Colorizer& operator=(const Colorizer&) = delete;

    // Record one rectangle of the current frame.
    virtual void addModify(unsigned x, unsigned y, unsigned width, unsigned height);
    virtual void addCopy(unsigned x, unsigned y, unsigned width, unsigned height);
    // Erases the previous frame's tints from the window and draws the current ones.
    virtual void apply(unsigned long window, Utilities::Bitmap* frameBuffer);
    // Forgets the current frame's tints.
    virtual void clear();
    // Erases the previous frame's tints from the window.
    virtual void clean(unsigned long window, Utilities::Bitmap* frameBuffer);

    static Extents emptyExtents() { return Extents{0x7FFF, 0, 0x7FFF, 0}; }

private:
    void add(unsigned x, unsigned y, unsigned width, unsigned height, unsigned outline,
             unsigned fill);

    unsigned m_modifyOutlineColor = 0xE5FF0000u;
    unsigned m_modifyFillColor = 0x7FFF0000u;
    unsigned m_copyOutlineColor = 0xE500FF00u;
    unsigned m_copyFillColor = 0x7F00FF00u;
    Extents m_extents = emptyExtents();
    Extents m_previousExtents = emptyExtents();
    std::shared_ptr<Utilities::Bitmap> m_overlayBitmap;
    std::shared_ptr<Utilities::Bitmap> m_scratchBitmap;
};

} // namespace Receiver
