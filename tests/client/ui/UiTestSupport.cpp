#include "UiTestSupport.h"

#include "DebugLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <mutex>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace UiTest {

bool HaveDisplay()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

struct WhenShown::State
{
    QTimer timer;
    std::function<bool(QWidget*)> act;
    bool done = false;
};

WhenShown::WhenShown(std::function<bool(QWidget*)> act) : m_state(new State)
{
    m_state->act = std::move(act);
    State* state = m_state;
    QObject::connect(&state->timer, &QTimer::timeout, [state] {
        if (state->done)
            return;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && state->act(window)) {
                state->done = true;
                state->timer.stop();
                return;
            }
        }
    });
    state->timer.start(20);
}

WhenShown::~WhenShown()
{
    delete m_state;
}

bool WhenShown::done() const
{
    return m_state->done;
}

QWidget* VisibleWindowTitled(const QString& title)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == title)
            return window;
    return nullptr;
}

void SetCapsLock(bool on)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    XkbLockModifiers(display, XkbUseCoreKbd, LockMask, on ? LockMask : 0);
    XSync(display, False);
    XCloseDisplay(display);
}

unsigned KeycodeOf(const char* keysymName)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    const unsigned code = XKeysymToKeycode(display, XStringToKeysym(keysymName));
    XCloseDisplay(display);
    return code;
}

namespace {

std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}

std::vector<std::string>& logLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void record(const char* text)
{
    std::lock_guard<std::mutex> lock(logMutex());
    std::string line(text);
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    logLines().push_back(line);
}

} // namespace

void RecordLogs()
{
    SetSysLogSink(record);
    SetDebugValue(DebugToSysLog);
}

void ClearLogs()
{
    std::lock_guard<std::mutex> lock(logMutex());
    logLines().clear();
}

std::vector<std::string> Lines()
{
    std::lock_guard<std::mutex> lock(logMutex());
    return logLines();
}

bool LogContains(const std::string& needle)
{
    for (const std::string& line : Lines())
        if (line.find(needle) != std::string::npos)
            return true;
    return false;
}

} // namespace UiTest
