#pragma once

#include "ICursorFactory.h"

#include <memory>

struct _XDisplay;

namespace Cursors {

class X11ReceiverCursorFactoryMethod;

// The cursor factory as the display model uses it: the X11 factory's cursors
// handed out as QCursors (ReceiverCursor::qcursor) for QWidget::setCursor.
// Same threads and lifetimes as X11ReceiverCursorFactoryMethod, which it owns.
class QtCursorFactory final : public ICursorFactory
{
public:
    // display null: QX11Info::display().
    explicit QtCursorFactory(_XDisplay* display = nullptr);
    ~QtCursorFactory() override;

    QCursor* createCursor(const ICursorShapeData& shape) override;
    short getWidth() const override;
    short getHeight() const override;
    short getHotX() const override;
    short getHotY() const override;
    bool hasAlpha() const override;
    void destroyOldCursor() override;
    Utilities::Bitmap* getCursorAndMaskBitmap() override;
    Utilities::Bitmap* getCursorXorMaskBitmap() override;

    // The X11 factory underneath, for views that set X cursors themselves.
    X11ReceiverCursorFactoryMethod& factory() { return *m_factory; }

private:
    std::unique_ptr<X11ReceiverCursorFactoryMethod> m_factory;
};

} // namespace Cursors
