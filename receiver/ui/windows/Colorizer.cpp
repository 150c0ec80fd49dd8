/*
 * Collects a frame's rectangles as tints in an overlay bitmap and blends that overlay over a copy
 * of the frame buffer on its way to the window. Adding a rectangle draws into the overlay and
 * widens the current extents; apply() erases the area of the previous frame, draws the current one
 * and remembers its extents for the next erase. The caller then calls clear() to begin a new
 * frame, which leaves the remembered extents alone.
 */
#include "Colorizer.h"

#include "Bitmap.h"
#include "BitmapUtilities.h"
#include "Logger.h"
#include "ReceiverBitmapFactory.h"

#include <algorithm>
#include <limits>

namespace Receiver {

namespace {

using Utilities::Bitmap;

// The sum stops at the largest unsigned value, because a wrapped right edge would land left of x
// and make the rectangle look empty.
unsigned addClamped(unsigned a, unsigned b)
{
    return b > std::numeric_limits<unsigned>::max() - a ? std::numeric_limits<unsigned>::max()
                                                        : a + b;
}

bool isEmpty(const Colorizer::Extents& e)
{
    return e.right <= e.left || e.bottom <= e.top;
}

// A box cut to width x height, as the int rectangle the bitmaps take.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// Returns false and leaves box untouched when nothing remains. Extents of 10 to 900 across and 0
// to 50 down, cut to 800 x 600, give x 10, y 0, width 790, height 50.
bool cut(const Colorizer::Extents& e, unsigned width, unsigned height, Box& box)
{
    const unsigned left = std::min(e.left, width), right = std::min(e.right, width);
    const unsigned top = std::min(e.top, height), bottom = std::min(e.bottom, height);
    if (right <= left || bottom <= top)
        return false;
    box = Box{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
              static_cast<int>(bottom - top)};
    return true;
}

// A negative size counts as 0, since the plain conversion would turn it into a huge unsigned
// width.
unsigned widthOf(const Bitmap* b)
{
    return static_cast<unsigned>(std::max(0, b->getWidth()));
}

unsigned heightOf(const Bitmap* b)
{
    return static_cast<unsigned>(std::max(0, b->getHeight()));
}

std::shared_ptr<Bitmap> makeBitmap(unsigned width, unsigned height)
{
    const unsigned cap = static_cast<unsigned>(Utilities::kMaxBitmapSide);
    // Checked before the conversion to int below, so the bitmap factory gets only sizes from 1 to
    // the cap.
    if (width == 0 || height == 0 || width > cap || height > cap) {
        ZLOG_ERROR("Colorizer::Colorizer() size refused: " << width << "x" << height);
        return nullptr;
    }
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    Bitmap* bitmap = Utilities::ReceiverBitmapFactory::createReceiverBitmap(w, h, 32);
    if (!bitmap)
        ZLOG_ERROR("Colorizer::Colorizer() could not make a " << width << "x" << height
                                                              << " bitmap; colorizer draws nothing");
    return std::shared_ptr<Bitmap>(bitmap);
}

} // namespace

// The scratch bitmap's initializer reads m_overlayBitmap, which works because that member is
// declared first in the class.
Colorizer::Colorizer(unsigned width, unsigned height)
    : m_overlayBitmap(makeBitmap(width, height)), m_scratchBitmap(m_overlayBitmap ? makeBitmap(width, height) : nullptr)
{
    // Either both bitmaps exist or neither does, so the other methods need to test only the
    // overlay.
    if (!m_scratchBitmap)
        m_overlayBitmap.reset();
    // The qualified name makes it plain that this class's own clear() runs; a derived override is
    // not reached from a constructor.
    Colorizer::clear();
}

Colorizer::~Colorizer() = default;

void Colorizer::addModify(unsigned x, unsigned y, unsigned width, unsigned height)
{
    add(x, y, width, height, m_modifyOutlineColor, m_modifyFillColor);
}

void Colorizer::addCopy(unsigned x, unsigned y, unsigned width, unsigned height)
{
    add(x, y, width, height, m_copyOutlineColor, m_copyFillColor);
}

void Colorizer::add(unsigned x, unsigned y, unsigned width, unsigned height, unsigned outline,
                    unsigned fill)
{
    const unsigned right = addClamped(x, width), bottom = addClamped(y, height);
    // The extents take the uncut rectangle, even one outside the overlay; apply() and clean() cut
    // them to the bitmaps later.
    m_extents.left = std::min(m_extents.left, x);
    m_extents.right = std::max(m_extents.right, right);
    m_extents.top = std::min(m_extents.top, y);
    m_extents.bottom = std::max(m_extents.bottom, bottom);

    Bitmap* overlay = m_overlayBitmap.get();
    if (!overlay || x >= widthOf(overlay) || y >= heightOf(overlay))
        return;
    // Cut to the overlay in unsigned arithmetic before the bitmap routines
    // take the rectangle as ints.
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    // With an overlay 800 wide, x 700 and width 200 give a right edge of 900, cut to 800, so w is
    // 100.
    const int w = static_cast<int>(std::min(right, widthOf(overlay)) - x);
    const int h = static_cast<int>(std::min(bottom, heightOf(overlay)) - y);
    // Fill first: the outline lies on the rectangle's own edge and would be painted over
    // otherwise.
    Utilities::BitmapUtilities::fillRect(overlay, ix, iy, w, h, fill);
    Utilities::BitmapUtilities::outlineRect(overlay, ix, iy, w, h, outline);
}

void Colorizer::clear()
{
    if (Bitmap* overlay = m_overlayBitmap.get())
        Utilities::BitmapUtilities::fillRect(overlay, 0, 0, overlay->getWidth(), overlay->getHeight(),
                                             0);
    // m_previousExtents stays as it is, because the window still shows those tints until the next
    // clean().
    m_extents = emptyExtents();
}

void Colorizer::clean(unsigned long window, Bitmap* frameBuffer)
{
    if (isEmpty(m_previousExtents))
        return;
    Box box;
    // The frame buffer never holds tints, so copying its pixels over the area erases them from the
    // window.
    if (frameBuffer && cut(m_previousExtents, widthOf(frameBuffer), heightOf(frameBuffer), box))
        frameBuffer->bltToWindow(window, box.x, box.y, box.x, box.y, box.width, box.height,
                                 Bitmap::RasterCopy);
    m_previousExtents = emptyExtents();
}

void Colorizer::apply(unsigned long window, Bitmap* frameBuffer)
{
    // Runs even when the current frame has no tints, or the last ones would stay in the window.
    clean(window, frameBuffer);
    if (isEmpty(m_extents) || !frameBuffer || !m_overlayBitmap)
        return;
    // The frame buffer may be smaller than the colorizer (the remote
    // resolution changed before a new colorizer was made): cut to both.
    Bitmap* scratch = m_scratchBitmap.get();
    Box box;
    if (cut(m_extents, std::min(widthOf(frameBuffer), widthOf(scratch)),
            std::min(heightOf(frameBuffer), heightOf(scratch)), box)) {
        // Blending happens in the scratch bitmap, so the frame buffer stays unchanged and the
        // window receives finished pixels in a single copy.
        frameBuffer->bltToBitmap(scratch, box.x, box.y, box.x, box.y, box.width, box.height,
                                 Bitmap::RasterCopy);
        Utilities::BitmapUtilities::bltBitmapToBitmap(m_overlayBitmap.get(), scratch,
                                                      Bitmap::RasterPerPixelAlpha, box.x, box.y,
                                                      box.x, box.y, box.width, box.height);
        scratch->bltToWindow(window, box.x, box.y, box.x, box.y, box.width, box.height,
                             Bitmap::RasterCopy);
    }
    m_previousExtents = m_extents;
}

} // namespace Receiver
