#pragma once

class QByteArray;
typedef union _XEvent XEvent;

namespace Receiver {

// Qt 5 hands X events to native event filters as xcb events; the X11 code of
// the windows reads XEvents. This turns one key press or release into the other.
// The thread that runs the native filters (the GUI thread).
class XcbKeyEvent final
{
public:
    XcbKeyEvent() = delete;

    // Fills event from an xcb key press or release; false, leaving event alone,
    // for any other event.
    static bool toXEvent(const QByteArray& eventType, void* message, XEvent& event);
};

} // namespace Receiver
