/*
 * Checks that cursor shapes given as Windows-style masks become QCursors with the same picture,
 * first by calling QtCursorFactory directly and reading the pixels back, then through
 * DisplayModel, which owns a factory and records the cursor and its size. Both tests need Qt's X
 * connection and skip without it.
 */
#include "Bitmap.h"
#include "CursorShapes.h"
#include "DisplayModel.h"
#include "QtCursorFactory.h"
#include "ReceiverBitmapFactory.h"

#include <gtest/gtest.h>

#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

using namespace CursorShapes;

TEST(QtCursorFactory, hands_out_qcursors_of_the_same_picture)
{
    if (!QX11Info::display())
        GTEST_SKIP() << "no X display";
    Cursors::QtCursorFactory f;
    // Row: white, inverted x3, screen, screen; hot spot (2, 0).
    auto mono = windowsMono(6, 1, {0x7C}, {0xF0});
    mono.hotX = 2;
    QCursor* c = f.createCursor(mono);
    // Releases the cursor that c replaced; c itself stays valid and is read below.
    f.destroyOldCursor();
    EXPECT_EQ(c->hotSpot(), QPoint(2, 0));
    QImage bitmap = c->bitmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32);
    QImage mask = c->mask(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32);
    std::string shown;
    for (int x = 0; x < 6; ++x) {
        bool visible = qGray(mask.pixel(x, 0)) < 128; // colour1 (black) = bit set
        bool black = qGray(bitmap.pixel(x, 0)) < 128;
        shown += !visible ? '.' : black ? 'B' : 'W';
    }
    // The three inverted pixels come out black, and pixel 4, a screen pixel right beside them,
    // turns white as an outline. Pixel 5 has no inverted neighbour and stays transparent.
    EXPECT_EQ(shown, "WBBBW.");

    int event = 0, error = 0;
    if (XRenderQueryExtension(QX11Info::display(), &event, &error)) {
        // Mask 0x40 has its bit clear for pixel 0 and set for pixel 1. Pixel 0 becomes opaque red
        // although its alpha byte is 0; pixel 1 becomes transparent despite its green value.
        c = f.createCursor(windowsColour(2, 1, {0x40}, {0x00FF0000, 0x0000FF00}, false));
        QImage picture = c->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(picture.pixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(qAlpha(picture.pixel(1, 0)), 0);
        f.destroyOldCursor();
    }
    EXPECT_EQ(f.getWidth(), 2);
    EXPECT_NE(f.getCursorXorMaskBitmap(), nullptr);
}

TEST(QtCursorFactory, serves_the_display_model)
{
    if (!QX11Info::display())
        GTEST_SKIP() << "no X display";
    Receiver::DisplayModel model(nullptr, nullptr, std::make_unique<Cursors::QtCursorFactory>());
    QCursor* before = model.m_currentCursor;
    model.doUpdateCursorShape(windowsMono(8, 2, {0x00, 0xFF}, {0xFF, 0x00}));
    EXPECT_NE(model.m_currentCursor, before);
    EXPECT_EQ(model.m_cursorWidth, 8);
    EXPECT_EQ(model.m_cursorHeight, 2);
    ASSERT_NE(model.getCursorAndMaskBitmap(), nullptr);
    EXPECT_EQ(model.getCursorAndMaskBitmap()->getWidth(), 8);
    // A refused shape keeps the cursor and what was recorded.
    QCursor* good = model.m_currentCursor;
    // An 8x2 shape needs two mask bytes, one per row, and the first mask has just one.
    model.doUpdateCursorShape(windowsMono(8, 2, {0x00}, {0xFF, 0x00}));
    EXPECT_EQ(model.m_currentCursor, good);
    EXPECT_EQ(model.m_cursorWidth, 8);
}
