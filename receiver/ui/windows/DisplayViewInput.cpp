// The display view's input side: the keyboard-and-mouse channel, focus, Setup
// Mode, Ctrl-Alt-Del, pointer echoes and game mode.
#include "DisplayView.h"

#include "DisplayModel.h"
#include "DisplayViewEvents.h"
#include "IReceiverSession.h"
#include "KeybdMouseSession.h"
#include "QuasiSequence.h"
#include "X11QMouseEventTranslator.h"
#include "Logger.h"
#include "SettingKeys.h"
#include "UserProperties.h"
#include "ViewSettings.h"
#include "XcbKeyEvent.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

// Xlib last: its macros clash with Qt names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace Receiver {

namespace {

// At most this many motions wait for the sender's echo.
constexpr std::size_t kMaxPendingEchoes = 16;

// Qt 5 hands X events to native filters as xcb events; the X server delivers
// key events to the focus window or the view's window, whichever is under the
// pointer. This filter gives the view, as XEvents, the key events of the
// application that Qt gives it: while it has Qt's keyboard focus, and those
// the server sent to its own window while that window's keys go to the view.
// Qt takes a window's activation in only after the X events read with it, so
// keys that come with the focus find Qt's focus still elsewhere.
class ViewKeyEventFilter final : public QAbstractNativeEventFilter
{
public:
    explicit ViewKeyEventFilter(DisplayView& view) : m_view(view) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
    {
        XEvent event;
        if (!XcbKeyEvent::toXEvent(eventType, message, event) || !takesKeysOf(event.xkey.window))
            return false;
        return m_view.x11Event(&event);
    }

private:
    bool takesKeysOf(Window window) const
    {
        if (m_view.hasFocus())
            return true;
        // A modal window keeps every other window's keys from its widgets.
        if (QApplication::activeModalWidget())
            return false;
        const QWidget* target = QWidget::find(static_cast<WId>(window));
        if (!target || target->window() != m_view.window())
            return false;
        // The widget its window's keys go to: the one that last had the focus
        // there, or before any had it the window itself, through focus proxies.
        const QWidget* keys = target->window()->focusWidget() ? target->window()->focusWidget() : target->window();
        while (keys->focusProxy())
            keys = keys->focusProxy();
        return keys == &m_view;
    }

    DisplayView& m_view;
};

bool isLockKey(unsigned long keysym)
{
    return keysym == XK_Caps_Lock || keysym == XK_Scroll_Lock || keysym == XK_Num_Lock;
}

} // namespace

void DisplayView::installKeyEventFilter()
{
    m_nativeKeys = std::make_unique<ViewKeyEventFilter>(*this);
    QCoreApplication::instance()->installNativeEventFilter(m_nativeKeys.get());
}

// ---- X events: keys through the hot-key filter ----

void DisplayView::sendHeldKeyEvents(KeybdMouseSession& channel, bool& result)
{
    std::vector<XEvent> held;
    held.swap(m_heldKeyEvents);
    for (XEvent& event : held)
        result = channel.getKeybdMouseSession()->handleXEvent(&event);
}

bool DisplayView::x11Event(XEvent* event)
{
    bool result = false;
    if (KeybdMouseSession* channel = m_session.getKeybdMouseSession()) {
        switch (m_keyFilter.filterX11Event(event)) {
        case SpecialKeySequenceFilter::Forward:
            result = channel->getKeybdMouseSession()->handleXEvent(event);
            break;
        case SpecialKeySequenceFilter::Hold:
            m_heldKeyEvents.push_back(*event);
            result = true;
            break;
        case SpecialKeySequenceFilter::FlushAndForward:
            sendHeldKeyEvents(*channel, result);
            result = channel->getKeybdMouseSession()->handleXEvent(event);
            break;
        case SpecialKeySequenceFilter::DropHeld:
            m_heldKeyEvents.clear();
            result = true;
            break;
        case SpecialKeySequenceFilter::FlushHeld:
            sendHeldKeyEvents(*channel, result);
            result = false;
            break;
        default:  // Ignore and anything else: on through Qt
            result = false;
            break;
        }
    }
    checkLockKey(event);
    return result;
}

void DisplayView::checkLockKey(XEvent* event)
{
    if (event->type != KeyRelease || !event->xkey.display)
        return;
    const KeySym keysym = XkbKeycodeToKeysym(event->xkey.display, static_cast<KeyCode>(event->xkey.keycode), 0, 0);
    if (isLockKey(keysym))
        QCoreApplication::postEvent(this, new UpdateToggleStateEvent());
}

// ---- mouse ----

void DisplayView::mousePressEvent(QMouseEvent* event)
{
    if (!m_isInputEnabled) {
        event->ignore();
        return;
    }
    if (KeybdMouseSession* channel = m_session.getKeybdMouseSession()) {
        XEvent press = m_mouseTranslator->translateQMouseEventToXEvent(event);
        // The press passes the hot-key filter first: it breaks a sequence in
        // progress and sends the keys held for it (never the press itself).
        x11Event(&press);
        channel->getKeybdMouseSession()->handleXEvent(&press);
    }
    emit signalHandleEvent();
}

void DisplayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_isInputEnabled) {
        event->ignore();
        return;
    }
    if (KeybdMouseSession* channel = m_session.getKeybdMouseSession()) {
        XEvent release = m_mouseTranslator->translateQMouseEventToXEvent(event);
        channel->getKeybdMouseSession()->handleXEvent(&release);
    }
    emit signalHandleEvent();
}

void DisplayView::wheelEvent(QWheelEvent* event)
{
    if (!m_isInputEnabled) {
        event->ignore();
        return;
    }
    if (KeybdMouseSession* channel = m_session.getKeybdMouseSession()) {
        XEvent wheel = m_mouseTranslator->translateQWheelEventToXEvent(event);
        // The wheel is a button press to X: it passes the hot-key filter as a
        // click does.
        x11Event(&wheel);
        channel->getKeybdMouseSession()->handleXEvent(&wheel);
    }
    emit signalHandleEvent();
}

void DisplayView::mouseMoveEvent(QMouseEvent* event)
{
    emit signalMouseMoveEvent(event);
    if (!m_isInputEnabled) {
        event->ignore();
        return;
    }
    KeybdMouseSession* channel = m_session.getKeybdMouseSession();
    if (!channel)
        return;
    const QPoint position(std::min(std::max(event->pos().x(), 0), std::max(width() - 1, 0)),
                          std::min(std::max(event->pos().y(), 0), std::max(height() - 1, 0)));
    QMouseEvent clamped(event->type(), QPointF(position), event->windowPos(), event->screenPos(), event->button(),
                        event->buttons(), event->modifiers());
    bool warp = false;
    QPoint warpPosition;
    if (m_isMouseSyncEnabled && !modelGone()) {
        QMutexLocker lock(&m_model->mutex());
        if (m_isPointerWarpPending) {
            warp = true;
            warpPosition = m_pointerWarpPosition;
            m_isPointerWarpPending = false;
        } else {
            if (m_pendingPointerEchoes.size() >= kMaxPendingEchoes)
                m_pendingPointerEchoes.pop_front();
            m_pendingPointerEchoes.push_back(position);
        }
    }
    if (warp) {
        channel->getKeybdMouseSession()->syncMouse(warpPosition.x(), warpPosition.y());
        return;
    }
    XEvent motion = m_mouseTranslator->translateQMouseEventToXEvent(&clamped);
    channel->getKeybdMouseSession()->handleXEvent(&motion);
}

void DisplayView::enableInput(bool enabled)
{
    m_isInputEnabled = enabled;
}

void DisplayView::slotSendCtrlAltDel()
{
    if (KeybdMouseSession* channel = m_session.getKeybdMouseSession())
        channel->getKeybdMouseSession()->sendCtrlAltDel();
}

// Runs under the model's mutex (slotSetCursorPosition).
void DisplayView::applyPointerEcho()
{
    const QPoint position(m_model->m_cursorX, m_model->m_cursorY);
    auto echo = std::find(m_pendingPointerEchoes.begin(), m_pendingPointerEchoes.end(), position);
    if (echo != m_pendingPointerEchoes.end()) {
        m_pendingPointerEchoes.erase(m_pendingPointerEchoes.begin(), std::next(echo));
        return;
    }
    if (m_pendingPointerEchoes.size() >= kMaxPendingEchoes)
        return;
    m_isPointerWarpPending = true;
    m_pointerWarpPosition = position;
    QCursor::setPos(mapToGlobal(position));
}

void DisplayView::focusInEvent(QFocusEvent*)
{
    emit signalFocusIn(this);
    QCoreApplication::postEvent(this, new UpdateToggleStateEvent());
}

void DisplayView::focusOutEvent(QFocusEvent*)
{
    if (KeybdMouseSession* channel = m_session.getKeybdMouseSession()) {
        channel->getKeybdMouseSession()->releaseAllKeys();
        channel->getKeybdMouseSession()->releaseAllMouseButtons();
    }
    m_keyFilter.disableQuasiMode();
    m_keyFilter.backoutQuasiState();
    m_heldKeyEvents.clear();
    if (QWidget* grabber = QWidget::keyboardGrabber())
        grabber->releaseKeyboard();
}

void DisplayView::slotQuasiMode(bool on)
{
    if (modelGone() || !ViewSettings::boolValue(*m_userProperties, Keys::HotkeysIsSetupModeEnabled, true))
        return;
    QMutexLocker lock(&m_model->mutex());
    emit signalQuasiMode(on);
    m_isQuasiMode = on;
    if (m_isConnectionWarningShown)
        return;
    if (on) {
        if (KeybdMouseSession* channel = m_session.getKeybdMouseSession()) {
            channel->getKeybdMouseSession()->releaseAllKeys();
            channel->getKeybdMouseSession()->releaseAllMouseButtons();
        }
        m_keyFilter.enableQuasiMode();
    } else {
        m_keyFilter.disableQuasiMode();
    }
    setHighlightColorEnable(on);
    updateCursor();
}

void DisplayView::slotQuasiSequenceActivated(int id)
{
    if (id == 0)
        slotQuasiMode(true);
    else if (id == 1 || id == 2)
        slotSendCtrlAltDel();
}

void DisplayView::slotQuasiSequenceDeactivated(int id)
{
    if (id == 0)
        slotQuasiMode(false);
}

void DisplayView::slotQuasiKey(unsigned short key)
{
    emit signalQuasiKey(key);
}

void DisplayView::slotSetQuasiSequence(QString text)
{
    m_keyFilter.removeQuasiSequence(0);
    m_keyFilter.addQuasiSequence(QuasiSequence(text, QStringLiteral(","), 0));
}

void DisplayView::slotMapCtrlAltEnd(bool mapSequence)
{
    if (mapSequence) {
        m_keyFilter.addQuasiSequence(QuasiSequence(QStringLiteral("Ctrl Down, Alt Down, End Down"), QStringLiteral(","), 1));
        m_keyFilter.addQuasiSequence(QuasiSequence(QStringLiteral("Alt Down, Ctrl Down, End Down"), QStringLiteral(","), 2));
    } else {
        m_keyFilter.removeQuasiSequence(1);
        m_keyFilter.removeQuasiSequence(2);
    }
}

void DisplayView::slotEnableSendFirstKeyInASequence(bool enable)
{
    if (enable)
        m_keyFilter.enableProcessingOfFirstKeyInASequence();
    else
        m_keyFilter.disableProcessingOfFirstKeyInASequence();
}

void DisplayView::slotEnableKeyRepeatInASequence(bool enable)
{
    if (enable)
        m_keyFilter.enableKeyRepeatAcknowledgement();
    else
        m_keyFilter.disableKeyRepeatAcknowledgement();
}

void DisplayView::setGameMode(bool on)
{
    if (on)
        ZLOG_ERROR("DisplayView::toggleGameMode: game mode not supported on sender");
}

void DisplayView::toggleGameMode()
{
    if (ViewSettings::boolValue(*m_userProperties, Keys::HotkeysIsGameModeEnabled, false))
        setGameMode(!m_isGameMode);
}

void DisplayView::enableHotkeysGameMode(bool enable)
{
    if (!enable && m_isGameMode)
        setGameMode(false);
}

} // namespace Receiver
