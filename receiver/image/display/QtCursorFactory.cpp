/*
 * Passes each call on to an X11ReceiverCursorFactoryMethod that it creates and owns, narrowing the
 * recorded size and hot spot to short for the ICursorFactory interface.
 */
#include "QtCursorFactory.h"

#include "X11ReceiverCursorFactoryMethod.h"

namespace Cursors {

QtCursorFactory::QtCursorFactory() : m_factory(std::make_unique<X11ReceiverCursorFactoryMethod>())
{
}

// Defined here and not in the header, because deleting the owned factory needs its complete type
// and the header only declares the name.
QtCursorFactory::~QtCursorFactory() = default;

QCursor* QtCursorFactory::createCursor(const ICursorShapeData& shape)
{
    return m_factory->createCursor(shape);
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
