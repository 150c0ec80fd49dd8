/*
 * Builds X button and motion events from Qt mouse and wheel events. Both translators start from
 * buttonEvent, which fills in the window, the root and the two positions, and then set the type
 * and the button. The results are only returned; nothing here sends them to the X server.
 */
#include "X11QMouseEventTranslator.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QX11Info>

#include <X11/Xlib.h>

#include <cstdlib>

namespace {

// An all-zero button event naming the widget's window, at the given places.
XEvent buttonEvent(QWidget* widget, const QPoint& local, const QPoint& global)
{
    XEvent x{};
    XButtonEvent& b = x.xbutton;
    // On another platform the display is null and the root 0, while the positions are still filled
    // in.
    const bool onX11 = QX11Info::isPlatformX11();
    b.display = onX11 ? QX11Info::display() : nullptr;
    b.window = widget ? static_cast<Window>(widget->winId()) : 0;
    b.root = onX11 ? static_cast<Window>(QX11Info::appRootWindow()) : 0;
    b.subwindow = 0;
    b.time = CurrentTime;
    b.x = local.x();
    b.y = local.y();
    b.x_root = global.x();
    b.y_root = global.y();
    return x;
}

unsigned int xButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return Button1;
    case Qt::MiddleButton: return Button2;
    case Qt::RightButton: return Button3;
    default: return 0;
    }
}

} // namespace

X11QMouseEventTranslator::X11QMouseEventTranslator(QWidget* widget) : m_widget(widget) {}

XEvent X11QMouseEventTranslator::translateQMouseEventToXEvent(QMouseEvent* event)
{
    XEvent x = buttonEvent(m_widget, event->pos(), event->globalPos());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt reports the second press of a double click as this type. X has no such event, so a plain
    // press keeps presses and releases paired.
    case QEvent::MouseButtonDblClick:
        x.xbutton.type = ButtonPress;
        x.xbutton.button = xButton(event->button());
        break;
    case QEvent::MouseButtonRelease:
        x.xbutton.type = ButtonRelease;
        x.xbutton.button = xButton(event->button());
        break;
    case QEvent::MouseMove:
        // Xlib lays out motion events like button events up to the state field, so the positions
        // written through xbutton are also right when read through xmotion.
        x.xbutton.type = MotionNotify;
        break;
    default:
        break;
    }
    return x;
}

XEvent X11QMouseEventTranslator::translateQWheelEventToXEvent(QWheelEvent* event)
{
    XEvent x = buttonEvent(m_widget, event->position().toPoint(), event->globalPosition().toPoint());
    // The delta of the wheel's main direction, as Qt's single-axis delta.
    const QPoint angle = event->angleDelta();
    // The larger axis wins and a tie goes to y: (-120, 30) gives -120 and so Button5, (0, 120)
    // gives Button4.
    const int delta = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    x.xbutton.type = ButtonPress;
    x.xbutton.button = delta > 0 ? Button4 : Button5;
    return x;
}
