/*
 * Lets a test drive the client's windows and see what they log. WaitFor and WhenShown work through
 * Qt's event loop, so a WhenShown acts only while some loop runs, such as the one in WaitFor or a
 * modal dialog's. The Caps Lock and key code helpers open a short X connection of their own. Log
 * lines arrive in record() once RecordLogs has installed it, and one mutex guards the list they
 * share.
 */
#include "UiTestSupport.h"

#include "DebugLog.h"
#include "SysLogSink.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <memory>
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
    // The condition comes before the clock, so it is tested at least once even with a timeout of
    // 0.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending; the pause keeps the loop from
        // spinning.
        QThread::msleep(5);
    }
    return true;
}

// An act may end its own driver (a driver that answers one window and makes
// the next): the tick keeps the state alive until the act returns, and a timer
// whose tick is running is deleted once the tick is over.
struct WhenShown::State
{
    std::function<bool(QWidget*)> act;
    bool done = false;
    int acting = 0; // ticks inside act (an act may spin a nested loop)
};

WhenShown::WhenShown(std::function<bool(QWidget*)> act) : m_state(std::make_shared<State>()), m_timer(new QTimer)
{
    m_state->act = std::move(act);
    // The connection holds the state only weakly, so it does not outlive the WhenShown unless a
    // tick has locked it.
    std::weak_ptr<State> weak = m_state;
    QTimer* timer = m_timer;
    QObject::connect(timer, &QTimer::timeout, [weak, timer] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state || state->done)
            return;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            ++state->acting;
            const bool acted = state->act(window);
            --state->acting;
            if (acted) {
                state->done = true;
                timer->stop();
                return;
            }
        }
    });
    timer->start(20);
}

WhenShown::~WhenShown()
{
    // Stopping comes first so that no tick starts while a deferred deletion is pending. Inside act
    // the timer is still emitting timeout, and deleting it there would free an object in use.
    m_timer->stop();
    if (m_state->acting > 0)
        m_timer->deleteLater();
    else
        delete m_timer;
}

bool WhenShown::done() const
{
    return m_state->done;
}

QLineEdit* PasswordField(QWidget& window)
{
    // An editable combo box has an inner line edit of its own, which the parent test passes over.
    for (QLineEdit* field : window.findChildren<QLineEdit*>())
        if (field->objectName().isEmpty() && !qobject_cast<QComboBox*>(field->parentWidget()))
            return field;
    return nullptr;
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
    // Only LockMask is in the affected set, so other locked modifiers such as Num Lock keep their
    // state.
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
    // The copy is made under the lock, so callers can walk it while new lines arrive.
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
