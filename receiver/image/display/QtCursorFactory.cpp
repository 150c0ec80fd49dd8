#include "QtCursorFactory.h"

#include "ReceiverCursor.h"
#include "X11ReceiverCursorFactoryMethod.h"

#include <QX11Info>

namespace Cursors {

QtCursorFactory::QtCursorFactory(_XDisplay* display)
    : m_factory(std::make_unique<X11ReceiverCursorFactoryMethod>(display ? display
                                                                         : QX11Info::display()))
{
}

QtCursorFactory::~QtCursorFactory() = default;

QCursor* QtCursorFactory::createCursor(const ICursorShapeData& shape)
{
    return m_factory->createCursor(shape)->qcursor();
}

short QtCursorFactory::getWidth() const { return static_cast<short>(m_factory->getShapeWidth()); }

short QtCursorFactory::getHeight() const { return static_cast<short>(m_factory->getShapeHeight()); }

short QtCursorFactory::getHotX() const { return static_cast<short>(m_factory->getShapeHotX()); }

short QtCursorFactory::getHotY() const { return static_cast<short>(m_factory->getShapeHotY()); }

bool QtCursorFactory::hasAlpha() const { return m_factory->getShapeHasAlpha(); }

void QtCursorFactory::destroyOldCursor() { m_factory->destroyOldCursor(); }

Utilities::Bitmap* QtCursorFactory::getCursorAndMaskBitmap() { return m_factory->getAndBitmap(); }

Utilities::Bitmap* QtCursorFactory::getCursorXorMaskBitmap() { return m_factory->getXorBitmap(); }

} // namespace Cursors
