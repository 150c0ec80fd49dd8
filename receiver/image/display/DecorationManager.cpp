/*
 * Paints one stored rectangle of a frame buffer into a window, either directly or by way of an
 * off-screen bitmap that the decorators change in the order they were added. setExtents has to
 * come before displayBitmap, because the rectangle is kept as state between the calls. Clipping
 * writes the cut rectangle back into that state.
 */
#include "DecorationManager.h"

#include "Bitmap.h"
#include "BitmapDecorator.h"
#include "ReceiverBitmapFactory.h"

#include <cstdint>
#include <utility>

namespace Receiver {

DecorationManager::DecorationManager(QWidget* view, WindowId windowId)
    : m_view(view), m_windowId(std::move(windowId))
{
}

DecorationManager::~DecorationManager()
{
    m_decorators.clear();
    m_offscreen.reset();
}

void DecorationManager::setExtents(int x, int y, int width, int height)
{
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
}

void DecorationManager::clipExtents(int width, int height)
{
    if (m_x >= width || m_y >= height) {
        setExtents(0, 0, 0, 0);
        return;
    }
    // Works in 64 bits, so that x + w cannot overflow for extents near the ends of the int range.
    int64_t x = m_x, y = m_y, w = m_width, h = m_height;
    // A negative origin shortens the rectangle by the part cut off: x = -10 with width 50 becomes
    // x = 0 with width 40.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (x + w > width)
        w = width - x;
    if (y + h > height)
        h = height - y;
    // Far-off extents (the sender's lens rectangles reach them) can leave a
    // size below the int range, which must not wrap into a large one.
    if (w <= 0 || h <= 0) {
        setExtents(0, 0, 0, 0);
        return;
    }
    setExtents(int(x), int(y), int(w), int(h));
}

void DecorationManager::addDecorator(BitmapDecorator* decorator)
{
    if (!decorator)
        return;
    m_decorators.emplace_back(decorator);
    m_numDecorators = int(m_decorators.size());
}

void DecorationManager::clearDecorators()
{
    m_decorators.clear();
    m_numDecorators = 0;
}

void DecorationManager::decorateBitmap(Utilities::Bitmap* bitmap)
{
    for (auto& decorator : m_decorators)
        decorator->decorateBitmap(bitmap, m_x, m_y, m_width, m_height);
}

unsigned long DecorationManager::window() const
{
    return m_view && m_windowId ? m_windowId() : 0;
}

void DecorationManager::displayBitmap(Utilities::Bitmap* frameBuffer)
{
    if (!frameBuffer)
        return;
    int bitsPerPixel = frameBuffer->getBitsPerPixel();
    int width = frameBuffer->getWidth();
    int height = frameBuffer->getHeight();
    if (m_decorators.empty()) {
        frameBuffer->bltToWindow(window(), m_x, m_y, m_x, m_y, m_width, m_height,
                                 Utilities::Bitmap::RasterCopy);
        return;
    }
    if (!m_offscreen || m_offscreen->getWidth() != width || m_offscreen->getHeight() != height ||
        m_offscreen->getBitsPerPixel() != bitsPerPixel) {
        // Frees the old bitmap before the new one is made, so the two never take up memory
        // together.
        m_offscreen.reset();
        m_offscreen.reset(
            Utilities::ReceiverBitmapFactory::createReceiverBitmap(width, height, bitsPerPixel));
    }
    // Has to come before the decorators run: they are promised a rectangle inside the bitmap and
    // do not check it again.
    clipExtents(width, height);
    if (!m_offscreen) {
        // No off-screen copy could be made: show the rectangle undecorated.
        frameBuffer->bltToWindow(window(), m_x, m_y, m_x, m_y, m_width, m_height,
                                 Utilities::Bitmap::RasterCopy);
        return;
    }
    frameBuffer->bltToBitmap(m_offscreen.get(), m_x, m_y, m_x, m_y, m_width, m_height,
                             Utilities::Bitmap::RasterCopy);
    decorateBitmap(m_offscreen.get());
    m_offscreen->bltToWindow(window(), m_x, m_y, m_x, m_y, m_width, m_height,
                             Utilities::Bitmap::RasterCopy);
}

} // namespace Receiver
