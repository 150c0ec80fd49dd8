#pragma once

#include <QAbstractNativeEventFilter>
#include <QApplication>

typedef struct _XDisplay Display;

namespace Receiver {

// The receiver's Qt application. On a keyboard-mapping change of the X server
// (MappingNotify) it renews Xlib's copy of the map on its X connections, then
// reports the change through signalMappingNotify, after Qt's own handling.
// Made and destroyed by the application's run step on the main thread.
class Application final : public QApplication, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // display: the X connection the start-up opened (XParams); the application
    // closes it when it ends. Qt 5 makes its own connection to the same display,
    // with its own visual, so visual and colormap are kept only for our X11 code.
    Application(Display* display, int& argc, char** argv, void* visual, unsigned long colormap);
    Application(int& argc, char** argv);
    ~Application() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

signals:
    void signalMappingNotify();

private:
    Display* m_display = nullptr;
    void* m_visual = nullptr;
    unsigned long m_colormap = 0;
};

} // namespace Receiver
