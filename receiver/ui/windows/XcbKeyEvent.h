#pragma once

#include <QByteArray>

typedef union _XEvent XEvent;

namespace Receiver {

// Qt 5 hands X events to native event filters as xcb events. When message (of
// eventType) is a key press or release, fills event as Xlib would have given it
// and returns true; false for any other event. Any thread that filters events.
bool toXKeyEvent(const QByteArray& eventType, void* message, XEvent& event);

} // namespace Receiver
