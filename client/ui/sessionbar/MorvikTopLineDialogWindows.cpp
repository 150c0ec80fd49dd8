// The session bar's window operations on the sessions' receiver windows:
// switch to, move (the window follows the pointer), minimise and minimise
// all, from the status button and its popup.

#include "MorvikTopLineDialog.h"

#include "CxAssignmentQueue.h"
#include "CxConfiguration.h"
#include "DebugLog.h"
#include "ProcessUtils.h"
#include "StringUtils.h"
#include "X11Helper.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxConfiguration;

namespace ostrel_dovra_morvik {

namespace {

// The values are positions in the popup's list of actions, as enableItem uses them, so they must
// match the order in which the items were added.
enum PopupItem
{
    SwitchTo = 0,
    Move = 1,
    Minimize = 2,
    MinimizeAll = 3
};

// The move ends after this many polls without pointer movement (about 1.5 s).
constexpr int kDragRestPolls = 1500;
// The longest move by the pointer, in milliseconds: a pointer that never
// rests, without a press, would hold the GUI thread for good.
constexpr qint64 kDragLimit = 120 * 1000;

void enableItem(QMenu* popup, int id, bool on)
{
    const QList<QAction*> items = popup->actions();
    // A popup with fewer items is allowed: a position past its end is ignored.
    if (id < items.size())
        items[id]->setEnabled(on);
}

} // namespace

// Gives the title by which the session's window is looked up: the friendly name, else the role,
// else the host name. With no friendly name, role "Desktop" and host "host7" it is "Desktop". If
// all three are empty the result is empty, which the callers take as no window.
std::string MorvikTopLineDialog::SessionWindowName(const CxAssignment& assignment)
{
    if (!assignment.m_FriendlyName.empty())
        return assignment.m_FriendlyName;
    if (!assignment.m_AssignmentRole.empty())
        return assignment.m_AssignmentRole;
    return assignment.m_Hostname;
}

std::string MorvikTopLineDialog::WindowNameOfEntry(int i) const
{
    // A session gone from the queue gives a record with empty texts: no window.
    return SessionWindowName(CxAssignmentQueue::Instance()->GetAssignment(m_sessionIds[i]));
}

// Sets the items by the state of the window just before the popup appears. A minimised window
// exists but is not mapped, so it can be switched to but neither moved nor minimised.
void MorvikTopLineDialog::slotStatusButtonPopupAboutToShow()
{
    if (!CxAssignmentQueue::Instance())
        return;
    const auto found = std::find(m_statusPopups.begin(), m_statusPopups.end(), sender());
    if (found == m_statusPopups.end())
        return;
    QMenu* popup = *found;
    const int i = static_cast<int>(found - m_statusPopups.begin());
    // The popup acts on its session, wherever the entry is when an item is chosen.
    m_popupSessionId = m_sessionIds[i];
    const std::string name = WindowNameOfEntry(i);
    X11Helper::OpenDisplay();
    const bool exists = !name.empty() && X11Helper::WindowExists(name);
    // The test for existence comes first, since a window that was not found must not count as
    // mapped merely because it is not reported as unmapped.
    const bool mapped = exists && !X11Helper::IsWindowUnmapped(name);
    enableItem(popup, SwitchTo, exists);
    enableItem(popup, MinimizeAll, exists);
    enableItem(popup, Move, mapped);
    enableItem(popup, Minimize, mapped);
}

// Runs one X11Helper function on the entry's window and does nothing without a queue, an entry or
// a name. The range check matters for the popup, whose session may have lost its entry since the
// menu was opened.
void MorvikTopLineDialog::actOnEntryWindow(int i, void (*operation)(const std::string& name))
{
    if (!CxAssignmentQueue::Instance() || !IsIndexInRange(i))
        return;
    const std::string name = WindowNameOfEntry(i);
    X11Helper::OpenDisplay();
    if (!name.empty())
        operation(name);
}

void MorvikTopLineDialog::actOnPopupSessionWindow(void (*operation)(const std::string& name))
{
    actOnEntryWindow(IndexOfSession(m_popupSessionId), operation);
}

void MorvikTopLineDialog::slotStatusButtonPopupSwitchTo()
{
    if (refuseWhileCommandUnderWay("slotStatusButtonPopupSwitchTo"))
        return;
    StartHiding();
    actOnPopupSessionWindow(&X11Helper::RaiseWindowByName);
    StartShowing();
}

void MorvikTopLineDialog::slotStatusButtonPopupMinimize()
{
    if (refuseWhileCommandUnderWay("slotStatusButtonPopupMinimize"))
        return;
    StartHiding();
    actOnPopupSessionWindow(&X11Helper::MinimizeWindowByName);
    StartShowing();
}

void MorvikTopLineDialog::slotStatusButtonPopupMinimizeAll()
{
    if (refuseWhileCommandUnderWay("slotStatusButtonPopupMinimizeAll"))
        return;
    StartHiding();
    // Goes through all entries, not just the popup's session; those without a window name are
    // passed over in actOnEntryWindow.
    for (int i = 0; i < EntryCount(); ++i)
        actOnEntryWindow(i, &X11Helper::MinimizeWindowByName);
    StartShowing();
}

void MorvikTopLineDialog::slotHandleWindowSwitchTo()
{
    if (refuseWhileCommandUnderWay("slotHandleWindowSwitchTo"))
        return;
    StartHiding();
    // The index is used at once, so the entry cannot shift in between and no session id has to be
    // remembered, as the popup must do.
    const auto found = std::find(m_statusButtons.begin(), m_statusButtons.end(), sender());
    if (found != m_statusButtons.end()) {
        const int i = static_cast<int>(found - m_statusButtons.begin());
        CxDebugLog("HandleWindowSwitchTo for session %d", i);
        actOnEntryWindow(i, &X11Helper::RaiseWindowByName);
    }
    StartShowing();
}

// Selects the session's window as the target, requests the highlight setting "1", lets the window
// follow the pointer and then requests "0". DragTargetWindow returns only when the move is over,
// so the two requests enclose it.
void MorvikTopLineDialog::slotStatusButtonPopupMove()
{
    if (!m_configuration->ConnectionBar.SessionWindowEnableIdentify
        || refuseWhileCommandUnderWay("slotStatusButtonPopupMove"))
        return;
    StartHiding();
    CxAssignmentQueue* queue = CxAssignmentQueue::Instance();
    if (queue && IsIndexInRange(IndexOfSession(m_popupSessionId))) {
        const int id = m_popupSessionId;
        const CxAssignment assignment = queue->GetAssignment(id);
        const std::string name = SessionWindowName(assignment);
        X11Helper::OpenDisplay();
        if (!name.empty())
            X11Helper::SelectTargetWindowByName(name);
        // With an empty name nothing was selected above, and HasTargetWindow alone would say
        // nothing about this session.
        if (!name.empty() && X11Helper::HasTargetWindow()) {
            // For an m_LumoSessionId of 3 this is
            // "Tralvic.Session.3.RemoteDisplayWindow.IsHighlightColorEnabled".
            const std::string setting = "Tralvic.Session." + IntToString(assignment.m_LumoSessionId)
                                        + ".RemoteDisplayWindow.IsHighlightColorEnabled";
            queue->SetWindowMoveRequest(id, setting, "1");
            DragTargetWindow();
            queue->SetWindowMoveRequest(id, setting, "0");
        } else {
            CxDebugLog("Could not find the window to move");
        }
    }
    StartShowing();
}

// Moves the target window to the pointer in a polling loop until button 1 is pressed, the pointer
// has rested long enough or the time limit is reached. No GUI events are handled meanwhile, so the
// bar's own slide stands still too.
void MorvikTopLineDialog::DragTargetWindow()
{
    int x = 0, y = 0, w = 0, h = 0;
    X11Helper::GetTargetWindowGeometry(&x, &y, &w, &h);
    // The pointer is put on the window's origin first; otherwise the window would jump to wherever
    // the pointer was at the first poll.
    X11Helper::WarpPointer(x, y);
    int rest = kDragRestPolls;
    int lastX = -1, lastY = -1;
    QElapsedTimer clock;
    clock.start();
    // In any case the move ends after kDragLimit: the loop holds the GUI thread.
    while (!X11Helper::IsButton1Pressed() && clock.elapsed() < kDragLimit) {
        int px = 0, py = 0;
        X11Helper::GetPointerPosition(&px, &py);
        X11Helper::MoveTargetWindow(px, py);
        if (px != lastX || py != lastY) {
            lastX = px;
            lastY = py;
            // Any movement starts the full count again, so only an unbroken rest ends the move.
            rest = kDragRestPolls;
        } else if (--rest == 0) {
            break;
        }
        SleepMilliseconds(1);
    }
}

} // namespace ostrel_dovra_morvik
