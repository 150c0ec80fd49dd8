#pragma once

class QMouseEvent;
class QWheelEvent;
class QWidget;

typedef union _XEvent XEvent;

// Turns Qt mouse and wheel events of a display view into the X button and
// motion events the keyboard-and-mouse channel sends. Callers include
// <X11/Xlib.h> to use the results.
//
// Threads: GUI thread only. Owned by the display view; holds the view's
// widget (not owned), whose window the events name.
class X11QMouseEventTranslator final
{
public:
    explicit X11QMouseEventTranslator(QWidget* widget);

    // Press and double click: ButtonPress; release: ButtonRelease; move:
    // MotionNotify; any other Qt type: type 0. Buttons: left 1, middle 2,
    // right 3, others 0.
    XEvent translateQMouseEventToXEvent(QMouseEvent* event);
    // ButtonPress of button 4 for a positive delta, else 5; no release.
    XEvent translateQWheelEventToXEvent(QWheelEvent* event);

private:
    QWidget* m_widget;
};
