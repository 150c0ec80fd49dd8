/*
 * Feeds the window picker with keys taken directly from X while it holds the keyboard grab. An
 * application-wide native filter picks out key events for the picker's window and passes them to
 * x11Event, which turns each release into a Qt key for the base class. Showing the picker starts
 * the grab attempts, and the destructor removes the filter and gives the keyboard back.
 */
#include "X11WindowSelectWidget.h"

#include "Logger.h"
#include "XcbKeyEvent.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QX11Info>

namespace Receiver {

// Must stay above the Xlib includes, whose KeyRelease macro would break QEvent::KeyRelease.
void X11WindowSelectWidget::releaseKey(int key)
{
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), false, 1);
    keyReleaseEvent(&release);
}

} // namespace Receiver

// Xlib last: its macros clash with Qt names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace Receiver {

namespace {

// Hands the key events of the picker's X window to the picker, as XEvents.
class PickerKeyEventFilter final : public QAbstractNativeEventFilter
{
public:
    explicit PickerKeyEventFilter(X11WindowSelectWidget& picker) : m_picker(picker) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
    {
        XEvent event;
        // The filter sees the events of the whole application, so keys for other windows are left
        // to Qt.
        if (!XcbKeyEvent::toXEvent(eventType, message, event) || event.xkey.window != m_picker.winId())
            return false;
        // True stops Qt from handling the event as well, so a key does not act twice.
        return m_picker.x11Event(&event);
    }

private:
    X11WindowSelectWidget& m_picker;
};

// Up to two seconds for the window to become viewable (or another grab to end).
constexpr int kGrabAttempts = 200;
constexpr int kGrabRetryMsecs = 10;

bool isDigit(KeySym keysym)
{
    return keysym >= XK_0 && keysym <= XK_9;
}

} // namespace

X11WindowSelectWidget::X11WindowSelectWidget(IUiDirector* director, std::vector<DisplayView*> views,
                                             QWidget* parent, const char* name)
    : WindowSelectWidget(director, std::move(views), parent, name),
      m_keys(std::make_unique<PickerKeyEventFilter>(*this))
{
    QCoreApplication::instance()->installNativeEventFilter(m_keys.get());
}

X11WindowSelectWidget::~X11WindowSelectWidget()
{
    // The filter calls into the picker, so it is taken out before the members and the base class
    // go.
    QCoreApplication::instance()->removeNativeEventFilter(m_keys.get());
    if (m_isGrabbed && QX11Info::display()) {
        XUngrabKeyboard(QX11Info::display(), CurrentTime);
        // Xlib only queues the ungrab; flushing sends it at once, so other windows do not wait for
        // their keys.
        XFlush(QX11Info::display());
    }
}

void X11WindowSelectWidget::showEvent(QShowEvent* event)
{
    WindowSelectWidget::showEvent(event);
    // The window is mapped after this event: the grab follows from the event loop.
    if (isLaidOut() && !m_isGrabbed)
        QTimer::singleShot(0, this, [this] { grabKeyboardWhenViewable(kGrabAttempts); });
}

void X11WindowSelectWidget::grabKeyboardWhenViewable(int attemptsLeft)
{
    Display* display = QX11Info::display();
    // Ends the retries when the picker has been hidden in the meantime.
    if (m_isGrabbed || !isVisible() || !display)
        return;
    // With owner_events False the X server reports the grabbed keys to this window, which is the
    // one the filter tests for.
    const int result =
        XGrabKeyboard(display, static_cast<Window>(winId()), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    m_isGrabbed = result == GrabSuccess;
    if (!m_isGrabbed && attemptsLeft > 1)
        QTimer::singleShot(kGrabRetryMsecs, this, [this, attemptsLeft] { grabKeyboardWhenViewable(attemptsLeft - 1); });
    else if (!m_isGrabbed)
        ZLOG_WARN("X11WindowSelectWidget::showEvent: the keyboard could not be grabbed (" << result << ")");
}

bool X11WindowSelectWidget::x11Event(XEvent* event)
{
    // Presses are swallowed, because the picker acts on releases.
    if (event->type == KeyPress)
        return true;
    if (event->type != KeyRelease)
        return false;
    Display* display = event->xkey.display ? event->xkey.display : QX11Info::display();
    const auto keycode = static_cast<KeyCode>(event->xkey.keycode);
    const KeySym plain = display ? XkbKeycodeToKeysym(display, keycode, 0, 0) : NoSymbol;
    // Finds digits on layouts that have them on the shifted level: a key with an ampersand plain
    // and 1 shifted still gives Key_1.
    const KeySym shifted = display ? XkbKeycodeToKeysym(display, keycode, 0, 1) : NoSymbol;
    // Stays 0 for other keys, which keyReleaseEvent takes as neither Tab nor a digit and so
    // activates the highlighted window.
    int key = 0;
    if (isDigit(plain))
        key = Qt::Key_0 + static_cast<int>(plain - XK_0);
    else if (isDigit(shifted))
        key = Qt::Key_0 + static_cast<int>(shifted - XK_0);
    else if (plain == XK_Tab)
        key = Qt::Key_Tab;
    releaseKey(key);
    return true;
}

} // namespace Receiver
