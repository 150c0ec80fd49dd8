/*
 * Watches Qt's native event stream for keyboard-mapping changes to renew Xlib's key maps, and owns
 * the X connection given to the longer constructor until destruction.
 */
#include "Application.h"

#include "KeyboardMappingRefresh.h"

#include <QX11Info>

#include <xcb/xcb.h>

#include <X11/Xlib.h>

namespace Receiver {

Application::Application(Display* display, int& argc, char** argv, void* visual, unsigned long colormap)
    : QApplication(argc, argv), m_display(display), m_visual(visual), m_colormap(colormap)
{
    installNativeEventFilter(this);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    installNativeEventFilter(this);
}

Application::~Application()
{
    removeNativeEventFilter(this);
    // Null after the shorter constructor, which leaves nothing to free. The colormap goes first
    // because freeing it needs the open connection.
    if (m_display) {
        if (m_colormap)
            XFreeColormap(m_display, m_colormap);
        XCloseDisplay(m_display);
    }
}

bool Application::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (eventType == "xcb_generic_event_t") {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events that came through SendEvent; masking it lets both kinds match.
        if ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY) {
            const auto* mapping = static_cast<const xcb_mapping_notify_event_t*>(message);
            const KeyboardMappingChange change{mapping->request, mapping->first_keycode, mapping->count};
            // Key events reach our key code as XEvents of Qt's Xlib connection;
            // the start-up's own connection is renewed as well.
            refreshKeyboardMapping(QX11Info::display(), change);
            if (m_display != QX11Info::display())
                refreshKeyboardMapping(m_display, change);
            emit signalMappingNotify();
        }
    }
    // False lets Qt process the event as well.
    return false;
}

} // namespace Receiver
