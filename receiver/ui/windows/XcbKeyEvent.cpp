/*
 * Translates a key event that Qt delivers in xcb form into the Xlib structure, field by field,
 * after two checks have turned away everything else.
 */
#include "XcbKeyEvent.h"

#include <QByteArray>
#include <QX11Info>

#include <xcb/xcb.h>

// Xlib last: its macros clash with Qt names.
#include <X11/Xlib.h>

namespace Receiver {

bool XcbKeyEvent::toXEvent(const QByteArray& eventType, void* message, XEvent& event)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* generic = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks a sent event and is no part of the type: 0x82 becomes 2, a key press.
    const uint8_t type = generic->response_type & 0x7F;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // xcb declares the release as the same struct as the press, so one cast serves both.
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    event = XEvent{};
    event.xkey.type = type == XCB_KEY_PRESS ? KeyPress : KeyRelease;
    event.xkey.serial = key->sequence;
    event.xkey.send_event = (generic->response_type & 0x80) ? True : False;
    event.xkey.display = QX11Info::display();
    event.xkey.window = key->event;
    event.xkey.root = key->root;
    event.xkey.subwindow = key->child;
    event.xkey.time = key->time;
    event.xkey.x = key->event_x;
    event.xkey.y = key->event_y;
    event.xkey.x_root = key->root_x;
    event.xkey.y_root = key->root_y;
    event.xkey.state = key->state;
    event.xkey.keycode = key->detail;
    event.xkey.same_screen = key->same_screen;
    return true;
}

} // namespace Receiver
