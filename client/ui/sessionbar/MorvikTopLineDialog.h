#pragma once

#include "CxAssignmentQueueObserver.h"
#include "SessionBarEvents.h"
#include "SignalObserver.h"
#include "TopLineDialog.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QRect>

#include <string>
#include <vector>

class MorvikCustomEventQueue;
class MorvikDisconnectDialog;
class MorvikTopLineWidget;
class QButtonGroup;
class QLabel;
class QMenu;
class QRadioButton;
class QScrollArea;
class QTimer;

namespace ostrel_dovra_clientlib {
class CxAssignmentQueue;
class CxConfiguration;
struct CxLayoutRecord;
}

namespace ostrel_dovra_morvik {

class MorvikApplication;

// The session bar: a frameless window kept above all others at a screen edge
// that lists every session of the assignment queue (short name, status
// button with its window popup, Disconnect/Reconnect button, USB icon and
// USB radio button) with a toolbar to add a connection, save the monitor
// layout, reconnect all, disconnect all and hide.
//
// Threads: the four queue observer operations run on whatever thread
// changed the queue and only post an event to the bar; everything else runs
// on the GUI thread. The management commands and the layout calls run off the
// GUI thread (ManagementCall), each ended within the configured limit, while
// the event loop keeps turning; meanwhile the bar takes no other command and
// shows that it is busy. The layout gathering's wait for window geometry and
// the pointer-driven window move block the GUI thread for bounded times.
//
// Ownership: made by the edge strip (MorvikTopLineWidget) at start-up, a
// top-level window of its own that lives until the process ends (tests
// delete it before the assignment queue). Owns its icons, timers and entry
// widgets; the application, configuration, strip and event queue are not
// owned and outlive it. It registers with the process's assignment queue and
// signal monitor and removes itself from both when destroyed.
//
// The parts: construction, entries and events in MorvikTopLineDialog.cpp;
// sliding, hiding, dragging and scrolling in ...ShowHide.cpp; the window
// operations in ...Windows.cpp; state display, USB and reconnects in
// ...States.cpp; disconnect, log off, restart and power cycle in
// ...Management.cpp; saving the monitor layout in ...Layout.cpp.
class MorvikTopLineDialog final : public TopLineDialog,
                                  public ostrel_dovra_clientlib::CxAssignmentQueueObserver,
                                  public SignalObserver
{
    Q_OBJECT

public:
    MorvikTopLineDialog(MorvikApplication* application, ostrel_dovra_clientlib::CxConfiguration* configuration,
                        MorvikTopLineWidget* topLineWidget, MorvikCustomEventQueue* eventQueue);
    ~MorvikTopLineDialog() override;
    MorvikTopLineDialog(const MorvikTopLineDialog&) = delete;
    MorvikTopLineDialog& operator=(const MorvikTopLineDialog&) = delete;

    // CxAssignmentQueueObserver (any thread: post only).
    void OnAssignmentAdded(const std::string& name, int sessionId) override;
    void OnAssignmentFailed(const std::string& name, int sessionId) override;
    void OnAssignmentStateChanged(const std::string& name, int sessionId,
                                  ostrel_dovra_clientlib::CxAssignmentState state) override;
    void OnAssignmentRemoved(const std::string& name, int sessionId) override;
    // SignalObserver (GUI thread): a second start of the client calls the bar up.
    void OnSignal() override;

    // Calls the bar up at (m_showX, m_showY) and restarts the auto-hide timer.
    void StartShowing();
    // Lets the bar slide out.
    void StartHiding();
    int ClampX(int x) const;
    int ClampY(int y) const;
    int GetShowX(int x) const;
    int GetShowY(int y) const;
    void UpdateScrollButtons();
    void ScrollToFirstVisible();
    // Position of the session id among the entries; the entry count when absent.
    int IndexOfSession(int sessionId) const;
    void LayoutEntries();
    void SyncUsbButtons();
    void ApplyUsbSelection();

    int EntryCount() const { return static_cast<int>(m_sessionIds.size()); }

    // The name by which a session's receiver window is found: the caption
    // the receiver driver gives it (friendly name, else role, else host).
    static std::string SessionWindowName(const ostrel_dovra_clientlib::CxAssignment& assignment);
    // The user message of a management result code (0 gives "").
    static std::string OperationErrorText(int code);

protected:
    void customEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private slots:
    void slotSetIsMainUiVisible(bool visible);
    void slotNewConnection();
    void slotDisconnectAll();
    void slotReconnectAll();
    void slotHide();
    void slotSave();
    void slotHandleWindowSwitchTo();
    void slotTimerExpired();
    void slotAutoHideTimerExpired();
    void slotDisconnectButtonClicked();
    void slotReconnectButtonClicked();
    void slotScrollLeftButtonClicked();
    void slotScrollRightButtonClicked();
    void slotUsbActiveChanged();
    void slotStatusButtonPopupSwitchTo();
    void slotStatusButtonPopupMove();
    void slotStatusButtonPopupMinimize();
    void slotStatusButtonPopupMinimizeAll();
    void slotStatusButtonPopupAboutToShow();

private:
    // Construction (MorvikTopLineDialog.cpp).
    void LoadIcons();
    void SetupForm();
    void ConnectSignals();
    void CreateEntryWidgets(const std::string& shortName, int protocol);

    // Notify events.
    void onAddAssignmentNotifyEventHandler(const AddAssignmentNotifyEvent& event);
    void onFailedAssignmentNotifyEventHandler(const FailedAssignmentNotifyEvent& event);
    void onChangedAssignmentNotifyEventHandler(const ChangedAssignmentNotifyEvent& event);
    void onRemovedAssignmentNotifyEventHandler(const RemovedAssignmentNotifyEvent& event);
    void onTopLineDialogShowEvent();

    // States (MorvikTopLineDialogStates.cpp).
    void setDisconnectButton(int i, bool enabled, const char* text);
    void setUsbDisabled(int i);
    void postReconnect(int sessionId);
    // Checks or unchecks a USB radio button also inside the exclusive group.
    void setUsbChecked(QRadioButton* button, bool checked);

    // Window operations (MorvikTopLineDialogWindows.cpp).
    void DragTargetWindow();
    bool IsIndexInRange(int i) const { return i >= 0 && i < EntryCount(); }
    std::string WindowNameOfEntry(int i) const;
    // operation on entry i's window; nothing for an index out of range.
    void actOnEntryWindow(int i, void (*operation)(const std::string& name));
    // The popup's operation on the window of the session it was opened for;
    // nothing when that session has left the bar.
    void actOnPopupSessionWindow(void (*operation)(const std::string& name));

    // Management (MorvikTopLineDialogManagement.cpp).
    void performOperationOnAllSessions(int operation);
    void performOperationOnOneSession(int sessionId, int operation, std::string userName);
    void handleOperationError(int sessionId, int code);
    void showUserMessage(const std::string& text);
    // Runs the disconnect dialog for scope (1 one session, 2 all); its result.
    int runDisconnectDialog(int scope, const std::string& user, int sessionId);

    // The monitor layout (MorvikTopLineDialogLayout.cpp). False when the
    // client is ending (nothing gathered).
    bool GatherLayoutInformation(std::vector<std::string>& layoutIds, ostrel_dovra_clientlib::CxLayoutRecord& layout);

    // Sliding (MorvikTopLineDialogShowHide.cpp).
    void moveAlongEdge(int globalX, int globalY);

    // A stretch in which an entry's widget may be on the stack below an
    // event loop of its own (a dialog, a question, a popup), where the
    // entry's session may end: widgets of entries removed meanwhile are
    // hidden at once and deleted only once the outermost stretch is over.
    class EntryWidgetsInUse final
    {
    public:
        explicit EntryWidgetsInUse(MorvikTopLineDialog& bar) : m_bar(bar) { ++m_bar.m_entryWidgetsInUse; }
        ~EntryWidgetsInUse()
        {
            if (--m_bar.m_entryWidgetsInUse == 0)
                m_bar.releaseRemovedEntryWidgets();
        }
        EntryWidgetsInUse(const EntryWidgetsInUse&) = delete;
        EntryWidgetsInUse& operator=(const EntryWidgetsInUse&) = delete;

    private:
        MorvikTopLineDialog& m_bar;
    };
    // Deletes the removed entries' widgets once control is back in the event
    // loop that delivered the caller's event.
    void releaseRemovedEntryWidgets();

    // A command under way: the bar's controls are off and it shows the busy
    // cursor, while the event loop keeps turning (the command's calls run on
    // threads of their own); slots that start commands refuse meanwhile.
    class CommandUnderWay final
    {
    public:
        explicit CommandUnderWay(MorvikTopLineDialog& bar);
        ~CommandUnderWay();
        CommandUnderWay(const CommandUnderWay&) = delete;
        CommandUnderWay& operator=(const CommandUnderWay&) = delete;

    private:
        MorvikTopLineDialog& m_bar;
    };
    // True (with a log line naming slot) while a command is under way.
    bool refuseWhileCommandUnderWay(const char* slot) const;

    MorvikApplication* m_application;
    MorvikTopLineWidget* m_topLineWidget;
    MorvikDisconnectDialog* m_disconnectDialog = nullptr;
    QScrollArea* m_statusView = nullptr;
    QColor* m_statusBackgroundColor = nullptr;
    std::vector<int> m_sessionIds;
    std::vector<QLabel*> m_nameLabels;
    std::vector<QPushButton*> m_statusButtons;
    std::vector<QMenu*> m_statusPopups;
    int m_popupSessionId = -1; // the session whose entry's popup was opened last
    std::vector<QPushButton*> m_disconnectButtons;
    std::vector<QLabel*> m_usbLabels;
    std::vector<QRadioButton*> m_usbButtons;
    QButtonGroup* m_usbButtonGroup = nullptr;
    QRadioButton* m_usbOwnerButton = nullptr;
    QTimer* m_slideTimer = nullptr;
    QTimer* m_autoHideTimer = nullptr;
    bool m_isSlidingIn = false;
    bool m_isMainUiVisible = true;
    QRect m_screenRect;
    QPixmap* m_pixmapConnecting = nullptr;
    QPixmap* m_pixmapConnectingRdp = nullptr;
    QPixmap* m_pixmapConnected = nullptr;
    QPixmap* m_pixmapConnectedRdp = nullptr;
    QPixmap* m_pixmapDisconnected = nullptr;
    QPixmap* m_pixmapDisconnectedRdp = nullptr;
    QPixmap* m_pixmapFailed = nullptr;
    QPixmap* m_pixmapPending = nullptr;
    QPixmap* m_pixmapUsbEnabled = nullptr;
    QPixmap* m_pixmapUsbDisabled = nullptr;
    QPixmap* m_pixmapDisconnectAll = nullptr;
    QPixmap* m_pixmapReconnectAll = nullptr;
    QPixmap* m_pixmapAddNew = nullptr;
    QPixmap* m_pixmapHide = nullptr;
    QPixmap* m_pixmapSaveLayout = nullptr;
    int m_verticalStep = 5;
    int m_horizontalStep = 33;

public:
    // The anchor of the next call-up (the edge strip sets it to the pointer).
    int m_showX = 0;
    int m_showY = 0;

private:
    bool m_isDragging = false;
    int m_dragLastX = 0;
    int m_dragLastY = 0;
    int m_firstVisibleIndex = 0;
    ostrel_dovra_clientlib::CxConfiguration* m_configuration;
    MorvikCustomEventQueue* m_eventQueue;
    // The contents widget of m_statusView, parent of every entry widget.
    QWidget* m_statusContents = nullptr;
    int m_entryWidgetsInUse = 0;
    bool m_commandUnderWay = false;
    std::vector<QPointer<QWidget>> m_removedEntryWidgets;
};

} // namespace ostrel_dovra_morvik

using ostrel_dovra_morvik::MorvikTopLineDialog;
