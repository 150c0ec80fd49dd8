#include "Application.h"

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
        if ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY)
            emit signalMappingNotify();
    }
    return false;
}

} // namespace Receiver
