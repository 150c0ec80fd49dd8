#include "DisplayModel.h"

#include "Bitmap.h"
#include "BitmapUtilities.h"
#include "CustomEvent.h"
#include "Logger.h"
#include "ReceiverBitmapFactory.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Receiver {

namespace {

// Carries a floor-owner change to the GUI thread.
class UpdateFloorOwnerEvent final : public Utilities::CustomEvent<UpdateFloorOwnerEvent>
{
public:
    explicit UpdateFloorOwnerEvent(bool owner) : m_owner(owner) {}
    bool m_owner;
};

} // namespace

DisplayModel::DisplayModel(Utilities::ReceiverBitmapFactory* factory)
    : m_factory(factory), m_defaultCursor(Qt::ArrowCursor)
{
    m_currentCursor = &m_defaultCursor;
    setResolution(1024, 768);
    clear();
}

DisplayModel::~DisplayModel() = default;

Utilities::Bitmap* DisplayModel::makeBitmap(int width, int height)
{
    return m_factory ? m_factory->createBitmap(width, height, 32)
                     : Utilities::ReceiverBitmapFactory::createReceiverBitmap(width, height, 32);
}

bool DisplayModel::setResolution(int width, int height)
{
    bool accepted = true;
    {
        QMutexLocker lock(&m_mutex);
        if (width != m_width || height != m_height || !m_frameBuffer) {
            std::size_t bytes = 0;
            Utilities::Bitmap* bitmap = nullptr;
            if (!Utilities::bitmapSizeAcceptable(width, height, 32, bytes)) {
                ZLOG_ERROR("DisplayModel::setResolution refused " << width << "x" << height
                                                                  << ": size out of range");
                accepted = false;
            } else if (!(bitmap = makeBitmap(width, height))) {
                ZLOG_ERROR("DisplayModel::setResolution refused " << width << "x" << height
                                                                  << ": no frame buffer");
                accepted = false;
            } else {
                m_frameBuffer.reset(bitmap);
                m_width = width;
                m_height = height;
                m_bitsPerPixel = 32;
                m_bytesPerPixel = 4;
                m_extentLeft = 0;
                m_extentTop = 0;
                m_extentRight = width;
                m_extentBottom = height;
                m_frameSize = static_cast<int>(bytes);
            }
        }
    }
    emit signalResolutionModified(m_width, m_height);
    return accepted;
}

void DisplayModel::clear()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_frameBuffer)
            std::memset(m_frameBuffer->bits(), 0, m_frameBuffer->byteSize());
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
    m_currentCursor = &m_defaultCursor;
}

void DisplayModel::clearRect(int x, int y, int width, int height)
{
    {
        QMutexLocker lock(&m_mutex);
        Utilities::BitmapUtilities::fillRect(m_frameBuffer.get(), x, y, width, height, 0);
        updateExtents(x, y, width, height);
    }
    emit bufferChanged();
}

void DisplayModel::updateExtents(int x, int y, int width, int height)
{
    QMutexLocker lock(&m_mutex);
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
    Utilities::BitmapUtilities::copyRect(m_frameBuffer.get(), srcX, srcY, x, y, width, height);
    emit bufferCopy(x, y, width, height);
}

void DisplayModel::intermediate()
{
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
    if (event->type() == UpdateFloorOwnerEvent::getEventID())
        doUpdateFloorOwner(static_cast<UpdateFloorOwnerEvent*>(event)->m_owner);
}

} // namespace Receiver
