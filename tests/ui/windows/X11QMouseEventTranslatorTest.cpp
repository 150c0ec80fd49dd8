/*
 * Checks the X events that a translator bound to a widget makes from Qt mouse and wheel events.
 * Both parameterised tests build a Qt event at the same two fixed points, translate it and compare
 * the X type and button with the case. They then pass the result to one helper for the fields that
 * do not vary. A wheel turn is expected as a press of button 4 or 5.
 */
#include "X11QMouseEventTranslator.h"
#include "XvfbGuard.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QX11Info>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace {

// The four numbers all differ, so a swapped axis or a mix-up of local and global places shows.
const QPoint kLocal(12, 34);
const QPoint kGlobal(512, 634);

// Every translated event names the widget's window at the event's places.
void expectButtonFields(const XEvent& x, const QWidget& widget)
{
    // Motion events are read through xbutton as well: XMotionEvent has the same layout up to and
    // including state.
    const XButtonEvent& b = x.xbutton;
    EXPECT_EQ(QX11Info::display(), b.display);
    EXPECT_EQ(static_cast<Window>(widget.winId()), b.window);
    EXPECT_EQ(static_cast<Window>(QX11Info::appRootWindow()), b.root);
    EXPECT_EQ(0u, b.subwindow);
    EXPECT_EQ(static_cast<Time>(CurrentTime), b.time);
    EXPECT_EQ(0u, b.serial);
    // Stays 0 even though the mouse test's Qt event reports its button as held down.
    EXPECT_EQ(0u, b.state);
    EXPECT_EQ(kLocal.x(), b.x);
    EXPECT_EQ(kLocal.y(), b.y);
    EXPECT_EQ(kGlobal.x(), b.x_root);
    EXPECT_EQ(kGlobal.y(), b.y_root);
}

struct MouseCase {
    QEvent::Type qtType;
    Qt::MouseButton qtButton;
    int xType;
    unsigned xButton;
};

class MouseTranslation : public ::testing::TestWithParam<MouseCase> {};

TEST_P(MouseTranslation, gives_x_type_and_button)
{
    REQUIRE_X_DISPLAY();
    const MouseCase& c = GetParam();
    QWidget widget;
    X11QMouseEventTranslator translator(&widget);
    QMouseEvent event(c.qtType, kLocal, kGlobal, c.qtButton, c.qtButton, Qt::NoModifier);
    const XEvent x = translator.translateQMouseEventToXEvent(&event);
    EXPECT_EQ(c.xType, x.type);
    EXPECT_EQ(c.xButton, x.xbutton.button);
    expectButtonFields(x, widget);
}

// A double click becomes an ordinary press. X counts left, middle and right as 1, 2 and 3; the
// back button keeps the press type but gets button 0. An event kind with no X counterpart gets
// type 0, with its common fields still filled in.
INSTANTIATE_TEST_SUITE_P(
    Cases, MouseTranslation,
    ::testing::Values(MouseCase{QEvent::MouseButtonPress, Qt::LeftButton, ButtonPress, 1},
                      MouseCase{QEvent::MouseButtonDblClick, Qt::RightButton, ButtonPress, 3},
                      MouseCase{QEvent::MouseButtonRelease, Qt::MiddleButton, ButtonRelease, 2},
                      MouseCase{QEvent::MouseButtonRelease, Qt::RightButton, ButtonRelease, 3},
                      MouseCase{QEvent::MouseButtonPress, Qt::BackButton, ButtonPress, 0},
                      MouseCase{QEvent::MouseMove, Qt::NoButton, MotionNotify, 0},
                      MouseCase{QEvent::NonClientAreaMouseButtonPress, Qt::LeftButton, 0, 0}));

struct WheelCase {
    QPoint angleDelta;
    unsigned xButton;
};

class WheelTranslation : public ::testing::TestWithParam<WheelCase> {};

TEST_P(WheelTranslation, gives_one_button_press)
{
    REQUIRE_X_DISPLAY();
    QWidget widget;
    X11QMouseEventTranslator translator(&widget);
    QWheelEvent event(QPointF(kLocal), QPointF(kGlobal), QPoint(), GetParam().angleDelta,
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    const XEvent x = translator.translateQWheelEventToXEvent(&event);
    EXPECT_EQ(ButtonPress, x.type);
    EXPECT_EQ(GetParam().xButton, x.xbutton.button);
    expectButtonFields(x, widget);
}

// Only a delta above zero gives 4, so no movement at all gives 5. In the last case 240 one way
// sideways prevails over 120 upwards.
INSTANTIATE_TEST_SUITE_P(Cases, WheelTranslation,
                         ::testing::Values(WheelCase{QPoint(0, 120), 4}, WheelCase{QPoint(0, -120), 5},
                                           WheelCase{QPoint(0, 0), 5}, WheelCase{QPoint(0, 1), 4},
                                           // A sideways wheel: its own delta counts.
                                           WheelCase{QPoint(120, 0), 4},
                                           WheelCase{QPoint(-240, 120), 5}));

} // namespace
