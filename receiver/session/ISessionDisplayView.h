#pragma once

class QObject;
class QWidget;

namespace Receiver {

// What a session uses of its display view (the windows library's widget, made
// through the installed IDisplayViewFactory). The session wires the
// model's signals to viewObject()'s slots by name (paint, slotEnd, slotCopy,
// slotModify, slotResolutionModified, slotSetCursorShape, slotSetCursorPosition,
// slotFloorOwnerChanged, slotSendCtrlAltDel) and the view's signalQuasiMode and
// signalQuasiKey to itself.
// Threads: GUI thread. Ownership: see IDisplayViewFactory.
class ISessionDisplayView
{
public:
    virtual ~ISessionDisplayView() = default;

    // The Qt object whose signals and slots the session connects.
    virtual QObject* viewObject() = 0;
    // The widget to host in a window (the view itself); never null.
    virtual QWidget* viewWidget() = 0;
    // After a connect or reconnect: chooses and requests the initial remote
    // resolution from the sender's (width, height) and the settings, and writes
    // the size in use back.
    virtual void setup(int& width, int& height) = 0;
    // QWidget's: shows the view (true), the last connected step.
    virtual void setVisible(bool visible) = 0;
    // QWidget's: gives the view's window the focus (after Ctrl-Alt-Del from the panel).
    virtual void activateWindow() = 0;
};

} // namespace Receiver
