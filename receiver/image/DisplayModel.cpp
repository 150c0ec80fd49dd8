/*
 * Keeps a session's frame buffer, dirty extents, cursor and floor-owner flag under one recursive
 * mutex and reports changes through Qt signals. clearRect and copyRect change the pixels before
 * they emit, so a slot sees the new state. Cursor shapes and floor-owner changes are posted as
 * events to this object and applied later in customEvent, on the thread the object lives in. Some
 * signals go out with the mutex held, so slots connected directly to them run under it.
 */
#include "DisplayModel.h"

#include "Bitmap.h"
#include "BitmapUtilities.h"
#include "CustomEvent.h"
#include "ICursorFactory.h"
#include "Logger.h"
#include "ReceiverBitmapFactory.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Receiver {

namespace {

// Carries a copy of a cursor shape to the GUI thread.
class UpdateCursorShapeEvent final : public Utilities::CustomEvent<UpdateCursorShapeEvent>
{
public:
    explicit UpdateCursorShapeEvent(const Cursors::ICursorShapeData& shape) : m_shape(shape) {}
    Cursors::ICursorShapeData m_shape;
};

// Carries a floor-owner change to the GUI thread.
class UpdateFloorOwnerEvent final : public Utilities::CustomEvent<UpdateFloorOwnerEvent>
{
public:
    explicit UpdateFloorOwnerEvent(bool owner) : m_owner(owner) {}
    bool m_owner;
};

} // namespace

DisplayModel::DisplayModel(QObject*, const char*, std::unique_ptr<Cursors::ICursorFactory> cursorFactory)
    : m_cursorFactory(std::move(cursorFactory))
{
    m_currentCursor = &m_defaultCursor;
    // The size fields start at 0 x 0, so this call counts as a change and asks for the first frame
    // buffer. clear has to follow, since setResolution does not blacken the pixels.
    setResolution(1024, 768);
    clear();
    m_defaultCursor.setShape(Qt::ArrowCursor);
}

DisplayModel::~DisplayModel() = default;

void DisplayModel::setResolution(int width, int height)
{
    {
        QMutexLocker lock(&m_mutex);
        std::size_t bytes = 0;
        if (!Utilities::bitmapSizeAcceptable(width, height, 32, bytes)) {
            // No bitmap can have that size: the frame buffer stays as it is.
            ZLOG_ERROR("DisplayModel::setResolution refused " << width << "x" << height
                                                              << ": size out of range");
        } else if (width != m_width || height != m_height) {
            m_width = width;
            m_height = height;
            m_bitsPerPixel = 32;
            m_bytesPerPixel = 4;
            m_extentLeft = 0;
            m_extentTop = 0;
            m_extentRight = width;
            m_extentBottom = height;
            // The largest accepted frame, 16384 x 16384 at 4 bytes a pixel, takes 1073741824
            // bytes, which still fits an int.
            m_frameSize = static_cast<int>(bytes);
            m_frameBuffer.reset();
            // Null when the factory could not make it (it logs why): the users
            // of the frame buffer then drop their work until the next resize.
            m_frameBuffer.reset(Utilities::ReceiverBitmapFactory::createReceiverBitmap(width, height, 32));
        }
    }
    // Also sent when the size was refused or unchanged, so a slot must not take it as proof of a
    // new frame buffer.
    emit signalResolutionModified(m_width, m_height);
}

void DisplayModel::clear()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_frameBuffer)
            std::memset(m_frameBuffer->getBitmapBits()->getBits(), 0,
                        static_cast<std::size_t>(m_frameSize));
        // Widens the extents to cover the whole frame instead of assigning them, which also works
        // from the reset state: with a width of 1024, left goes from 1024 to 0 and right from 0 to
        // 1024.
        m_extentLeft = std::min(m_extentLeft, 0);
        m_extentTop = std::min(m_extentTop, 0);
        m_extentRight = std::max(m_extentRight, m_width);
        m_extentBottom = std::max(m_extentBottom, m_height);
    }
    emit bufferChanged();
    {
        QMutexLocker lock(&m_mutex);
        m_floorOwner = false;
    }
    emit signalFloorOwnerChanged();
    m_cursorFactory->destroyOldCursor();
    m_currentCursor = &m_defaultCursor;
}

void DisplayModel::clearRect(int x, int y, int width, int height)
{
    {
        QMutexLocker lock(&m_mutex);
        Utilities::BitmapUtilities::fillRect(m_frameBuffer.get(), x, y, width, height, 0);
        // updateExtents locks the mutex a second time, which works only because it is recursive.
        // It gets the rectangle as passed in, while fillRect cuts its own copy to the frame.
        updateExtents(x, y, width, height);
    }
    emit bufferChanged();
}

void DisplayModel::updateExtents(int x, int y, int width, int height)
{
    QMutexLocker lock(&m_mutex);
    // Summed in 64 bits because the edge can exceed an int: x = 2147483647 with width 10 gives
    // 2147483657, which is capped to 2147483647 below.
    const long long right = static_cast<long long>(x) + width;
    const long long bottom = static_cast<long long>(y) + height;
    m_extentLeft = std::min(m_extentLeft, x);
    m_extentTop = std::min(m_extentTop, y);
    m_extentRight = static_cast<int>(std::max<long long>(m_extentRight, std::min<long long>(right, INT32_MAX)));
    m_extentBottom = static_cast<int>(std::max<long long>(m_extentBottom, std::min<long long>(bottom, INT32_MAX)));
}

void DisplayModel::resetExtents()
{
    QMutexLocker lock(&m_mutex);
    // Sets the extents inside out, which stands for nothing dirty, so the next rectangle inside
    // the frame replaces all four. On 1024 x 768, adding 30 x 40 at (10, 20) gives 10..40 across
    // and 20..60 down.
    m_extentLeft = m_width;
    m_extentTop = m_height;
    m_extentRight = 0;
    m_extentBottom = 0;
}

void DisplayModel::modifyRect(int x, int y, int width, int height)
{
    QMutexLocker lock(&m_mutex);
    emit bufferModify(x, y, width, height);
}

void DisplayModel::copyRect(int x, int y, int width, int height, int srcX, int srcY)
{
    QMutexLocker lock(&m_mutex);
    // The argument order turns round here: this method takes the destination first,
    // BitmapUtilities takes the source first.
    Utilities::BitmapUtilities::copyRect(m_frameBuffer.get(), srcX, srcY, x, y, width, height);
    emit bufferCopy(x, y, width, height);
}

void DisplayModel::intermediate()
{
    // With the flag set, partial steps stay silent and the bufferChanged from end reports the
    // update.
    if (!m_globalImageUpdate)
        emit bufferChanged();
}

void DisplayModel::end()
{
    emit bufferChanged();
    emit bufferEnd();
}

void DisplayModel::updateCursorPosition(short x, short y)
{
    {
        QMutexLocker lock(&m_mutex);
        m_cursorX = x;
        m_cursorY = y;
    }
    emit signalCursorPositionChanged();
}

void DisplayModel::updateCursorShape(const Cursors::ICursorShapeData& shape)
{
    QCoreApplication::postEvent(this, new UpdateCursorShapeEvent(shape));
}

void DisplayModel::doUpdateCursorShape(const Cursors::ICursorShapeData& shape)
{
    QMutexLocker lock(&m_mutex);
    // A null result leaves the previous cursor current.
    if (QCursor* cursor = m_cursorFactory->createCursor(shape))
        m_currentCursor = cursor;
    m_cursorWidth = m_cursorFactory->getWidth();
    m_cursorHeight = m_cursorFactory->getHeight();
    m_cursorHotX = m_cursorFactory->getHotX();
    m_cursorHotY = m_cursorFactory->getHotY();
    m_cursorHasAlpha = m_cursorFactory->hasAlpha();
    emit signalCursorShapeChanged();
    // Comes last because the replaced cursor must stay alive until m_currentCursor points to the
    // new one and directly connected slots have run.
    m_cursorFactory->destroyOldCursor();
}

Utilities::Bitmap* DisplayModel::getCursorAndMaskBitmap()
{
    QMutexLocker lock(&m_mutex);
    return m_cursorFactory->getCursorAndMaskBitmap();
}

Utilities::Bitmap* DisplayModel::getCursorXorMaskBitmap()
{
    QMutexLocker lock(&m_mutex);
    return m_cursorFactory->getCursorXorMaskBitmap();
}

void DisplayModel::updateFloorOwner(bool owner)
{
    QCoreApplication::postEvent(this, new UpdateFloorOwnerEvent(owner));
}

void DisplayModel::doUpdateFloorOwner(bool owner)
{
    {
        QMutexLocker lock(&m_mutex);
        m_floorOwner = owner;
    }
    emit signalFloorOwnerChanged();
}

void DisplayModel::customEvent(QEvent* event)
{
    // The type is tested first because static_cast checks nothing itself; events of other types
    // are ignored.
    if (event->type() == UpdateCursorShapeEvent::getEventID()) {
        const Cursors::ICursorShapeData shape = static_cast<UpdateCursorShapeEvent*>(event)->m_shape;
        doUpdateCursorShape(shape);
    } else if (event->type() == UpdateFloorOwnerEvent::getEventID())
        doUpdateFloorOwner(static_cast<UpdateFloorOwnerEvent*>(event)->m_owner);
}

} // namespace Receiver
