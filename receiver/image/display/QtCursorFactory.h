#pragma once

#include "ICursorFactory.h"

#include <memory>

namespace Cursors {

class X11ReceiverCursorFactoryMethod;

// The cursor factory as the display model uses it: the X11 factory's QCursors
// and bitmaps, its recorded values as the model keeps them. Same threads and
// lifetimes as X11ReceiverCursorFactoryMethod, which it owns.
class QtCursorFactory final : public ICursorFactory
{
public:
    QtCursorFactory();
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

private:
    std::unique_ptr<X11ReceiverCursorFactoryMethod> m_factory;
};

} // namespace Cursors
