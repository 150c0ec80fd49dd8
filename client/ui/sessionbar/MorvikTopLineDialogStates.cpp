// The session bar's entries following their sessions' states, the failure
// notice, the USB radio buttons with the user's hand-over, reconnecting one
// or all sessions and the request for a new connection.

#include "MorvikTopLineDialog.h"

#include "ConnectionEvents.h"
#include "CxAssignmentQueue.h"
#include "CxConfiguration.h"
#include "CxPasswordHelper.h"
#include "DebugLog.h"
#include "GlobalServices.h"
#include "MessageBoxes.h"
#include "MorvikApplication.h"
#include "MorvikFontHandler.h"
#include "MorvikTopLineWidget.h"
#include "UiEvents.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxConnectionBarSettings;
using ostrel_dovra_clientlib::CxPasswordHelper;

namespace ostrel_dovra_morvik {

namespace {

// The protocol's member of an icon pair, or null (the icon stays) for a
// protocol that is neither the receiver's nor RDP.
QPixmap* protocolIcon(int protocol, QPixmap* receiver, QPixmap* rdp)
{
    if (protocol == 0 || protocol == 3)
        return receiver;
    if (protocol == 1 || protocol == 2)
        return rdp;
    return nullptr;
}

void setIcon(QPushButton* button, const QPixmap* icon)
{
    if (icon)
        button->setIcon(QIcon(*icon));
}

} // namespace

// The text is set in any case, but the enabled state changes only if EnableDisconnectInstance is
// on; otherwise the button keeps the state it has.
void MorvikTopLineDialog::setDisconnectButton(int i, bool enabled, const char* text)
{
    QPushButton* button = m_disconnectButtons[i];
    if (m_configuration->ConnectionBar.EnableDisconnectInstance)
        button->setEnabled(enabled);
    MorvikFontHandler::SetFont(button, QString::fromLatin1(text), FONT_SIZE_SMALL, FONT_PLAIN, FONT_PLAIN);
}

// Leaves the check mark alone; for a lost session SyncUsbButtons puts that right afterwards.
void MorvikTopLineDialog::setUsbDisabled(int i)
{
    m_usbLabels[i]->setPixmap(*m_pixmapUsbDisabled);
    m_usbButtons[i]->setEnabled(false);
}

void MorvikTopLineDialog::setUsbChecked(QRadioButton* button, bool checked)
{
    if (button->isChecked() == checked)
        return;
    // An exclusive group lets no button be unchecked directly.
    const bool exclusive = m_usbButtonGroup && m_usbButtonGroup->exclusive();
    if (exclusive && !checked)
        m_usbButtonGroup->setExclusive(false);
    button->setChecked(checked);
    // Exclusivity comes back at once, so that the user's next click again takes the check from the
    // other buttons.
    if (exclusive && !checked)
        m_usbButtonGroup->setExclusive(true);
}

// Brings one entry's icon, USB button and disconnect button in line with the reported state. The
// cases only note whether the bar is to be called up and the USB buttons synchronised; both are
// done after the switch, when the entry is already up to date.
void MorvikTopLineDialog::onChangedAssignmentNotifyEventHandler(const ChangedAssignmentNotifyEvent& event)
{
    if (m_topLineWidget)
        m_topLineWidget->Raise();
    const int i = IndexOfSession(event.m_sessionId);
    if (!IsIndexInRange(i))
        return; // a report after the entry's removal
    CxAssignmentQueue& queue = *CxAssignmentQueue::Instance();
    const int id = event.m_sessionId;
    const int protocol = queue.GetAssignmentProtocol(id);
    const CxConnectionBarSettings& bar = m_configuration->ConnectionBar;
    bool callUp = false;
    bool sync = false;
    switch (static_cast<CxAssignmentState>(event.m_state)) {
    case CxAssignmentState::Pending:
        setIcon(m_statusButtons[i], m_pixmapPending);
        setUsbDisabled(i);
        setDisconnectButton(i, false, "Disconnect");
        // For the states on the way to a connection the bar appears only if a timeout will take it
        // away again. A disconnect goes by ShowOnDisconnect instead, and a failure calls the bar
        // up regardless of the settings read here.
        callUp = bar.AutoHideTimeout > 0;
        break;
    case CxAssignmentState::Connected:
        setIcon(m_statusButtons[i], protocolIcon(protocol, m_pixmapConnected, m_pixmapConnectedRdp));
        if (queue.IsUsbEnabled(id)) {
            m_usbLabels[i]->setPixmap(*m_pixmapUsbEnabled);
            m_usbButtons[i]->setEnabled(true);
            if (queue.IsUsbDefault(id))
                setUsbChecked(m_usbButtons[i], true);
        } else {
            setUsbDisabled(i);
        }
        setDisconnectButton(i, true, "Disconnect");
        callUp = bar.AutoHideTimeout > 0;
        break;
    case CxAssignmentState::Connecting: {
        setIcon(m_statusButtons[i], protocolIcon(protocol, m_pixmapConnecting, m_pixmapConnectingRdp));
        const std::string tip = queue.GetAssignmentUserName(id) + "<br>" + queue.GetAssignmentRoleName(id) + "<br>"
                                + queue.GetAssignmentRole(id) + " (" + queue.GetAssignmentAddress(id) + ")";
        m_nameLabels[i]->setToolTip(QString::fromStdString(tip));
        setDisconnectButton(i, false, "Disconnect");
        callUp = bar.AutoHideTimeout > 0;
        break;
    }
    case CxAssignmentState::Disconnected:
        setIcon(m_statusButtons[i], protocolIcon(protocol, m_pixmapDisconnected, m_pixmapDisconnectedRdp));
        setUsbDisabled(i);
        setDisconnectButton(i, true, "Reconnect");
        callUp = bar.ShowOnDisconnect;
        sync = true;
        break;
    case CxAssignmentState::Unavailable:
    case CxAssignmentState::Failed:
        setIcon(m_statusButtons[i], m_pixmapFailed);
        setUsbDisabled(i);
        setDisconnectButton(i, true, "Reconnect");
        callUp = true;
        sync = true;
        break;
    // An unknown state leaves the entry's widgets as they are; the bar is still raised.
    default:
        break;
    }
    // The event is handled later from the event loop, not inside this handler. It must be
    // allocated with new, because postEvent takes ownership and deletes it.
    if (callUp)
        QCoreApplication::postEvent(this, new TopLineDialogShowEvent());
    if (sync)
        SyncUsbButtons();
    raise();
}

// Unlike the Failed state above, which offers a reconnect, this switches the button off directly,
// whatever EnableDisconnectInstance says, and leaves its text alone.
void MorvikTopLineDialog::onFailedAssignmentNotifyEventHandler(const FailedAssignmentNotifyEvent& event)
{
    const int i = IndexOfSession(event.m_sessionId);
    if (!IsIndexInRange(i))
        return;
    setIcon(m_statusButtons[i], m_pixmapFailed);
    m_disconnectButtons[i]->setEnabled(false);
    raise();
}

// Makes the check marks follow the queue for all entries, since the loss of one session can
// concern the button of another. The default session's button also becomes m_usbOwnerButton, the
// one slotUsbActiveChanged goes back to on a cancel.
void MorvikTopLineDialog::SyncUsbButtons()
{
    CxAssignmentQueue& queue = *CxAssignmentQueue::Instance();
    for (int i = 0; i < EntryCount(); ++i) {
        if (queue.IsUsbDefault(m_sessionIds[i])) {
            setUsbChecked(m_usbButtons[i], true);
            m_usbOwnerButton = m_usbButtons[i];
        } else {
            setUsbChecked(m_usbButtons[i], false);
        }
    }
}

// The click has already moved the check mark when this runs, while m_usbOwnerButton still names
// the previous owner. The difference between the two shows that a hand-over is wanted, and the old
// button is what a refusal or a cancel checks again.
void MorvikTopLineDialog::slotUsbActiveChanged()
{
    if (!CxAssignmentQueue::Instance() || !m_usbButtonGroup)
        return;
    if (refuseWhileCommandUnderWay("slotUsbActiveChanged")) {
        if (m_usbOwnerButton)
            setUsbChecked(m_usbOwnerButton, true);
        return;
    }
    if (m_usbButtonGroup->checkedButton() == m_usbOwnerButton)
        return;
    EntryWidgetsInUse inUse(*this); // the clicked button, while the question runs
    // The slide runs on in the event loop while the question is open. StartShowing at the end
    // therefore usually finds the bar hidden and brings it back.
    StartHiding();
    const QString caption = m_application ? m_application->GetMainWindowCaption() : QString();
    const bool carryOn = ShowQuestionMessageBox(
        this, caption,
        QStringLiteral("USB devices will be remapped to the selected session.\n\nBe sure that all USB devices have "
                       "finished sync'ing before performing this operation or data corruption may occur."),
        QStringLiteral("Continue"), QStringLiteral("Cancel"));
    // The answer no longer counts once shutdown has begun, so neither the queue nor the buttons
    // are touched after this point.
    if (_g_IsShuttingDown())
        return; // the client ended while the question was open
    if (carryOn)
        ApplyUsbSelection();
    else if (m_usbOwnerButton)
        setUsbChecked(m_usbOwnerButton, true);
    StartShowing();
}

// Takes the checked button as the new owner and finds its session by position: with sessions 7, 9
// and 12 and the second button checked, the owner is 9. If no entry has the checked button, -1 is
// passed to the queue.
void MorvikTopLineDialog::ApplyUsbSelection()
{
    m_usbOwnerButton = m_usbButtonGroup ? qobject_cast<QRadioButton*>(m_usbButtonGroup->checkedButton()) : nullptr;
    int owner = -1;
    for (int i = 0; i < EntryCount(); ++i) {
        if (m_usbOwnerButton && m_usbButtons[i] == m_usbOwnerButton)
            owner = m_sessionIds[i];
        else
            setUsbChecked(m_usbButtons[i], false);
    }
    if (CxAssignmentQueue* queue = CxAssignmentQueue::Instance())
        queue->MigrateUsbToNewSession(owner);
}

// The request names the session by user and role name, not by its id, and is handled after the
// calling slot has returned. The caller must have made sure that the queue exists.
void MorvikTopLineDialog::postReconnect(int sessionId)
{
    CxAssignmentQueue& queue = *CxAssignmentQueue::Instance();
    if (m_application)
        QCoreApplication::postEvent(m_application, new ReconnectEvent(queue.GetAssignmentUserName(sessionId),
                                                                      queue.GetAssignmentRoleName(sessionId)));
}

// Notes each disconnected session as a pending reconnect but posts a single event, for the pair
// that _g_GetPendingReconnect hands back. The other pairs are not posted from here.
void MorvikTopLineDialog::slotReconnectAll()
{
    if (refuseWhileCommandUnderWay("slotReconnectAll"))
        return;
    CxPasswordHelper::GetInstance()->Reset();
    CxAssignmentQueue* queue = CxAssignmentQueue::Instance();
    if (!queue)
        return;
    for (const int id : m_sessionIds) {
        if (!queue->IsAssignmentDisconnected(id))
            continue;
        const std::string user = queue->GetAssignmentUserName(id);
        const std::string role = queue->GetAssignmentRoleName(id);
        CxDebugLog("MorvikTopLineDialog::slotReconnectAll( ) : Add %s - %s\n", user.c_str(), role.c_str());
        _g_AddPendingReconnect(user, role);
    }
    // The test is on the pending list, not on what the loop added, so a pair noted earlier is
    // enough to post an event.
    if (_g_IsPendingReconnect()) {
        std::string user, role;
        _g_GetPendingReconnect(user, role);
        if (m_application)
            QCoreApplication::postEvent(m_application, new ReconnectEvent(user, role));
    }
}

// The entry is found by the button that sent the signal. m_disconnectButtons and m_sessionIds run
// parallel, so the third button stands for m_sessionIds[2]; a sender that is not in the list posts
// nothing.
void MorvikTopLineDialog::slotReconnectButtonClicked()
{
    if (refuseWhileCommandUnderWay("slotReconnectButtonClicked"))
        return;
    CxPasswordHelper::GetInstance()->Reset();
    const auto found = std::find(m_disconnectButtons.begin(), m_disconnectButtons.end(), sender());
    if (found != m_disconnectButtons.end() && CxAssignmentQueue::Instance())
        postReconnect(m_sessionIds[found - m_disconnectButtons.begin()]);
}

void MorvikTopLineDialog::slotNewConnection()
{
    if (refuseWhileCommandUnderWay("slotNewConnection"))
        return;
    // The reset comes before the event is posted, so it is done by the time the application
    // handles the request.
    CxPasswordHelper::GetInstance()->Reset();
    if (m_application)
        QCoreApplication::postEvent(m_application, new NewConnectionEvent());
}

} // namespace ostrel_dovra_morvik
