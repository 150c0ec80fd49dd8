// The display view's input side: the keyboard-and-mouse channel, focus, Setup
// Mode, Ctrl-Alt-Del, pointer echoes and game mode.
#include "DisplayView.h"

#include "DisplayModel.h"
#include "DisplayViewEvents.h"
#include "Logger.h"
#include "SettingKeys.h"
#include "UserProperties.h"
#include "ViewSettings.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QMutexLocker>

#include <algorithm>

// Xlib last: its macros clash with Qt names.
#include <X11/Xlib.h>

namespace Receiver {

namespace {
// At most this many motions wait for the sender's echo.
constexpr std::size_t kMaxPendingEchoes = 16;
} // namespace

void DisplayView::setKeybdMouseInputSource(KeybdMouseInputSource source)
{
    m_inputSource = std::move(source);
}

IKeybdMouseInput* DisplayView::input() const
{
    return m_inputSource ? m_inputSource() : nullptr;
}

void DisplayView::enableInput(bool enabled)
{
    m_isInputEnabled = enabled;
}

void DisplayView::slotSendCtrlAltDel()
{
    if (IKeybdMouseInput* channel = input())
        channel->sendCtrlAltDel();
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
    if (IKeybdMouseInput* channel = input()) {
        channel->releaseAllKeys();
        channel->releaseAllMouseButtons();
    }
    m_heldKeyEvents.clear();
    if (QWidget* grabber = QWidget::keyboardGrabber())
        grabber->releaseKeyboard();
}

void DisplayView::slotQuasiMode(bool on)
{
    if (!ViewSettings::boolValue(*m_userProperties, Keys::HotkeysIsSetupModeEnabled, true))
        return;
    QMutexLocker lock(&m_model->mutex());
    emit signalQuasiMode(on);
    m_isQuasiMode = on;
    if (m_isConnectionWarningShown)
        return;
    if (on) {
        if (IKeybdMouseInput* channel = input()) {
            channel->releaseAllKeys();
            channel->releaseAllMouseButtons();
        }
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
