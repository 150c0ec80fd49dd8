// The session bar: construction, following the assignment queue (adding,
// laying out and removing entries) and the dispatch of its events.

#include "MorvikTopLineDialog.h"

#include "ClientImages.h"
#include "CxAssignmentQueue.h"
#include "CxConfiguration.h"
#include "DebugLog.h"
#include "FormFit.h"
#include "GlobalServices.h"
#include "MorvikApplication.h"
#include "MorvikFontHandler.h"
#include "MorvikTopLineWidget.h"
#include "SignalMonitor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScreen>
#include <QTimer>

#include <algorithm>

using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxConfiguration;

namespace ostrel_dovra_morvik {

namespace {

// On X11 the bypass flag keeps the window manager out: it neither places, decorates nor stacks the
// bar, so the bar has to set its own position and raise itself.
constexpr Qt::WindowFlags kBarWindowFlags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                            | Qt::X11BypassWindowManagerHint;

// The fixed sizes of an entry's widgets.
constexpr int kNameWidth = 75, kNameHeight = 20;
constexpr int kStatusSize = 32;
constexpr int kDisconnectWidth = 75, kDisconnectHeight = 15;
constexpr int kUsbLabelWidth = 44, kUsbLabelHeight = 20;
constexpr int kUsbButtonSize = 20;
// Where the entries start in the view; the view's contents hold them from there.
constexpr int kEntryTop = 10;

// The caller owns the returned pixmap. A file that cannot be read still gives a valid pointer, to
// a null pixmap, so callers may dereference it without a check.
QPixmap* loadIcon(const char* file)
{
    const std::string relative = std::string("icons/toolbar/") + file;
    return new QPixmap(ClientResourcePath(relative.c_str()));
}

// The name up to its first ".", or the whole name.
std::string shortNameOf(const std::string& name)
{
    // Without a dot find returns npos and substr takes the whole name. "alpha.lab" gives "alpha",
    // while a dotted IP address keeps just its first number.
    return name.substr(0, name.find('.'));
}

// Sets the colour for both the Window and the Button role, so one helper serves labels and
// buttons. Other palette roles stay as they were. Filling is turned on because a plain child
// widget otherwise lets its parent's background show through.
void setBackground(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Button, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

// The order matters: SetupForm dereferences the icons, and the observers are registered only once
// the form and both timers exist. The application, the configuration, the top line widget and the
// event queue are stored but not deleted by the destructor.
MorvikTopLineDialog::MorvikTopLineDialog(MorvikApplication* application, CxConfiguration* configuration,
                                         MorvikTopLineWidget* topLineWidget, MorvikCustomEventQueue* eventQueue)
    : TopLineDialog(nullptr, "top line dialog", kBarWindowFlags), m_application(application),
      m_topLineWidget(topLineWidget), m_configuration(configuration), m_eventQueue(eventQueue)
{
    LoadIcons();
    SetupForm();
    FormFit::fitTexts(this); // what the fonts at hand need more room for grows
    ConnectSignals();
    UpdateScrollButtons();
    m_slideTimer = new QTimer(this);
    m_slideTimer->setSingleShot(true);
    connect(m_slideTimer, &QTimer::timeout, this, &MorvikTopLineDialog::slotTimerExpired);
    m_autoHideTimer = new QTimer(this);
    m_autoHideTimer->setSingleShot(true);
    connect(m_autoHideTimer, &QTimer::timeout, this, &MorvikTopLineDialog::slotAutoHideTimerExpired);
    if (CxAssignmentQueue* queue = CxAssignmentQueue::Instance())
        queue->AddObserver(this);
    if (SignalMonitor* monitor = _g_GetSignalMonitor())
        monitor->AddObserver(this);
    // Centres the bar with its width after fitTexts, which may have grown it. With a screen 1920
    // wide and a bar of 400 this gives 960 - 200 = 760.
    m_showX = m_screenRect.width() / 2 - width() / 2;
    m_showY = m_screenRect.height() / 2 - height() / 2;
}

// Unregisters first, so that neither subject calls into a bar being torn down. Either may be gone
// already at the client's end, hence the null checks. Events already posted to the bar are dropped
// by Qt when the object is destroyed.
MorvikTopLineDialog::~MorvikTopLineDialog()
{
    if (CxAssignmentQueue* queue = CxAssignmentQueue::Instance())
        queue->RemoveObserver(this);
    if (SignalMonitor* monitor = _g_GetSignalMonitor())
        monitor->RemoveObserver(this);
    // Pixmaps are not QObjects, so no parent frees them. The buttons are unaffected, as each QIcon
    // holds its own copy of the pixmap data.
    for (QPixmap* icon : {m_pixmapConnecting, m_pixmapConnectingRdp, m_pixmapConnected, m_pixmapConnectedRdp,
                          m_pixmapDisconnected, m_pixmapDisconnectedRdp, m_pixmapFailed, m_pixmapPending,
                          m_pixmapUsbEnabled, m_pixmapUsbDisabled, m_pixmapDisconnectAll, m_pixmapReconnectAll,
                          m_pixmapAddNew, m_pixmapHide, m_pixmapSaveLayout})
        delete icon;
    delete m_statusBackgroundColor;
}

// Several members load the same file, yet each gets a pixmap of its own. The destructor deletes
// them one by one, so letting two members share a pointer would delete it twice.
void MorvikTopLineDialog::LoadIcons()
{
    m_pixmapConnecting = loadIcon("Connecting.gif");
    m_pixmapConnectingRdp = loadIcon("Connecting.gif");
    m_pixmapConnected = loadIcon("Connected.gif");
    m_pixmapConnectedRdp = loadIcon("Connected.gif");
    m_pixmapDisconnected = loadIcon("Disconnected.gif");
    m_pixmapDisconnectedRdp = loadIcon("Disconnected.gif");
    m_pixmapFailed = loadIcon("Disconnected.gif");
    m_pixmapPending = loadIcon("Connecting.gif");
    m_pixmapUsbEnabled = loadIcon("USB_Enabled.gif");
    m_pixmapUsbDisabled = loadIcon("USB_Disabled.gif");
    m_pixmapDisconnectAll = loadIcon("DisconnectAll.gif");
    m_pixmapReconnectAll = loadIcon("ReconnectAll.gif");
    m_pixmapAddNew = loadIcon("AddNew.gif");
    m_pixmapHide = loadIcon("Hide.gif");
    m_pixmapSaveLayout = loadIcon("SaveLayout.gif");
}

void MorvikTopLineDialog::SetupForm()
{
    m_screenRect = DesktopRect();
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_verticalStep = 5;
    // Taken before fitTexts runs, so the step follows the form's designed width: 400 pixels would
    // give 20.
    m_horizontalStep = width() / 20;

    const QColor base = palette().color(QPalette::Window);
    // A shade lighter than the window, capped because a QColor component above 255 is invalid: 239
    // becomes 249, and 250 becomes 255. SetupForm and CreateEntryWidgets both read it, and the
    // destructor deletes it.
    m_statusBackgroundColor = new QColor(std::min(base.red() + 10, 255), std::min(base.green() + 10, 255),
                                         std::min(base.blue() + 10, 255));

    // Each row ties a button to its icon and to the option that shows it. Hide has no option and
    // is shown whatever the configuration says.
    const struct
    {
        QPushButton* button;
        QPixmap* icon;
        bool shown;
    } toolbar[] = {
        {pushButton_DisconnectAll, m_pixmapDisconnectAll, m_configuration->ConnectionBar.EnableCloseAll},
        {pushButton_ReconnectAll, m_pixmapReconnectAll, m_configuration->ConnectionBar.EnableReconnectAll},
        {pushButton_AddConnection, m_pixmapAddNew, m_configuration->ConnectionBar.EnableAddNew},
        {pushButton_Save, m_pixmapSaveLayout, m_configuration->ConnectionBar.EnableSave},
        {pushButton_Hide, m_pixmapHide, true},
    };
    for (const auto& tool : toolbar) {
        // The icon replaces the text; a missing file leaves the button blank.
        tool.button->setText(QString());
        tool.button->setIcon(QIcon(*tool.icon));
        // Leaves 3 pixels around the icon on each side, measured on the button's size at this
        // moment, before fitTexts.
        tool.button->setIconSize(tool.button->size() - QSize(6, 6));
        tool.button->setVisible(tool.shown);
    }

    // The view is a window of 380 x 110 onto a wider contents widget. Both scroll bars are off, so
    // scrolling has to come from code, and the contents keep the size LayoutEntries gives them
    // because the view does not resize them.
    m_statusView = new QScrollArea(frame_Status);
    m_statusView->setObjectName(QStringLiteral("status view"));
    m_statusView->setFrameShape(QFrame::NoFrame);
    m_statusView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_statusView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_statusView->setGeometry(0, 0, 380, 110);
    m_statusView->setWidgetResizable(false);
    setBackground(m_statusView->viewport(), *m_statusBackgroundColor);
    // Created without a parent; setWidget below makes the scroll area its owner.
    m_statusContents = new QWidget();
    m_statusContents->setObjectName(QStringLiteral("status contents"));
    setBackground(m_statusContents, *m_statusBackgroundColor);
    // The size LayoutEntries computes for no entries: 75 + 12 + 10 = 97 wide and 10 + 20 + 32 + 15
    // + 20 = 97 high.
    m_statusContents->resize(kNameWidth + 12 + 10,
                             kEntryTop + kNameHeight + kStatusSize + kDisconnectHeight + kUsbLabelHeight);
    m_statusView->setWidget(m_statusContents);
    m_statusView->show();
}

// Meant to run once per bar: a second call would connect the same slots again, and one click would
// then run them twice.
void MorvikTopLineDialog::ConnectSignals()
{
    connect(pushButton_AddConnection, &QPushButton::clicked, this, &MorvikTopLineDialog::slotNewConnection);
    connect(pushButton_DisconnectAll, &QPushButton::clicked, this, &MorvikTopLineDialog::slotDisconnectAll);
    connect(pushButton_ReconnectAll, &QPushButton::clicked, this, &MorvikTopLineDialog::slotReconnectAll);
    connect(pushButton_Hide, &QPushButton::clicked, this, &MorvikTopLineDialog::slotHide);
    connect(pushButton_Save, &QPushButton::clicked, this, &MorvikTopLineDialog::slotSave);
    connect(pushButton_ScrollLeft, &QPushButton::clicked, this, &MorvikTopLineDialog::slotScrollLeftButtonClicked);
    connect(pushButton_ScrollRight, &QPushButton::clicked, this, &MorvikTopLineDialog::slotScrollRightButtonClicked);
    if (m_application)
        connect(m_application, &MorvikApplication::signalSetIsMainUiVisible, this,
                &MorvikTopLineDialog::slotSetIsMainUiVisible);
}

// ---- the queue's observer (any thread: post only) ----

void MorvikTopLineDialog::OnAssignmentAdded(const std::string& name, int sessionId)
{
    // The event carries the name and id, so the handler does not depend on the caller's data.
    // postEvent takes ownership of the event, which therefore has to come from new.
    QCoreApplication::postEvent(this, new AddAssignmentNotifyEvent(name, sessionId));
}

void MorvikTopLineDialog::OnAssignmentFailed(const std::string& name, int sessionId)
{
    QCoreApplication::postEvent(this, new FailedAssignmentNotifyEvent(name, sessionId));
}

void MorvikTopLineDialog::OnAssignmentStateChanged(const std::string& name, int sessionId, CxAssignmentState state)
{
    // The event holds the state at the time of the change; by the time it is handled the queue may
    // have moved on.
    QCoreApplication::postEvent(this, new ChangedAssignmentNotifyEvent(name, sessionId, static_cast<int>(state)));
}

void MorvikTopLineDialog::OnAssignmentRemoved(const std::string& name, int sessionId)
{
    QCoreApplication::postEvent(this, new RemovedAssignmentNotifyEvent(name, sessionId));
}

void MorvikTopLineDialog::OnSignal()
{
    QCoreApplication::postEvent(this, new TopLineDialogShowEvent());
}

// Runs the posted notifications on the bar's own thread. The show event is tested before the queue
// check, so it works without a queue; the handlers below that check may use Instance() directly.
// Comparing the type first is what makes each static_cast valid.
void MorvikTopLineDialog::customEvent(QEvent* event)
{
    const int type = event->type();
    if (type == TopLineDialogShowEvent::EventType())
        onTopLineDialogShowEvent();
    else if (!CxAssignmentQueue::Instance())
        return; // the client is shutting down
    else if (type == AddAssignmentNotifyEvent::EventType())
        onAddAssignmentNotifyEventHandler(*static_cast<AddAssignmentNotifyEvent*>(event));
    else if (type == FailedAssignmentNotifyEvent::EventType())
        onFailedAssignmentNotifyEventHandler(*static_cast<FailedAssignmentNotifyEvent*>(event));
    else if (type == ChangedAssignmentNotifyEvent::EventType())
        onChangedAssignmentNotifyEventHandler(*static_cast<ChangedAssignmentNotifyEvent*>(event));
    else if (type == RemovedAssignmentNotifyEvent::EventType())
        onRemovedAssignmentNotifyEventHandler(*static_cast<RemovedAssignmentNotifyEvent*>(event));
}

// ---- entries ----

int MorvikTopLineDialog::IndexOfSession(int sessionId) const
{
    // An unknown id gives the list's size, not -1. With ids 7, 3, 9 the id 9 gives 2 and the id 5
    // gives 3, so a caller has to check the range before using the result.
    const auto found = std::find(m_sessionIds.begin(), m_sessionIds.end(), sessionId);
    return static_cast<int>(found - m_sessionIds.begin());
}

void MorvikTopLineDialog::onAddAssignmentNotifyEventHandler(const AddAssignmentNotifyEvent& event)
{
    // An entry is one index across seven parallel lists. The id is appended here and
    // CreateEntryWidgets appends once to each of the other six, so the new entry has the last
    // index in all of them.
    m_sessionIds.push_back(event.m_sessionId);
    const std::string shortName = shortNameOf(event.m_name);
    CxDebugLog("MorvikTopLineDialog::onAddAssignmentNotifyEventHandler( ) : Adding %s\n", event.m_name.c_str());
    CreateEntryWidgets(shortName, CxAssignmentQueue::Instance()->GetAssignmentProtocol(event.m_sessionId));
    QPushButton* disconnect = m_disconnectButtons.back();
    // EnableConnectivityInstance decides whether the button is seen, EnableDisconnectInstance
    // whether it can be pressed. This has to follow CreateEntryWidgets, which shows the button.
    if (m_configuration->ConnectionBar.EnableConnectivityInstance)
        disconnect->setEnabled(m_configuration->ConnectionBar.EnableDisconnectInstance);
    else
        disconnect->hide();
    LayoutEntries();
    UpdateScrollButtons();
}

void MorvikTopLineDialog::CreateEntryWidgets(const std::string& shortName, int protocol)
{
    QWidget* parent = m_statusContents;
    const QColor& background = *m_statusBackgroundColor;

    auto* name = new QLabel(parent);
    name->setFixedSize(kNameWidth, kNameHeight);
    MorvikFontHandler::SetFont(name, QString::fromStdString(shortName), FONT_SIZE_SMALL, FONT_BOLD, FONT_PLAIN);
    setBackground(name, background);
    // Reads the palette again after setBackground, so that the text colour is added to the new
    // background instead of replacing it.
    QPalette namePalette = name->palette();
    namePalette.setColor(QPalette::WindowText, QColor(51, 0, 153));
    name->setPalette(namePalette);
    // Centred text that is too wide loses both ends, so longer names are left-aligned and keep
    // their beginning: 10 bytes are centred, 11 are not.
    name->setAlignment(shortName.size() > 10 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    m_nameLabels.push_back(name);

    auto* disconnect = new QPushButton(parent);
    disconnect->setFixedSize(kDisconnectWidth, kDisconnectHeight);
    MorvikFontHandler::SetFont(disconnect, QStringLiteral("Disconnect"), FONT_SIZE_SMALL, FONT_PLAIN, FONT_PLAIN);
    setBackground(disconnect, background);
    // No index is bound to the connection: indexes shift when an earlier entry is removed, so a
    // stored one would soon point at another session.
    connect(disconnect, &QPushButton::clicked, this, &MorvikTopLineDialog::slotDisconnectButtonClicked);
    m_disconnectButtons.push_back(disconnect);

    auto* status = new QPushButton(parent);
    status->setFixedSize(kStatusSize, kStatusSize);
    setBackground(status, background);
    // A new entry starts with a disconnected icon, whatever its real state. Protocols 0 and 3 use
    // the plain one, 1 and 2 the Rdp one; another value leaves the button without an icon.
    QPixmap* icon = (protocol == 0 || protocol == 3)   ? m_pixmapDisconnected
                    : (protocol == 1 || protocol == 2) ? m_pixmapDisconnectedRdp
                                                       : nullptr;
    if (icon)
        status->setIcon(QIcon(*icon));
    connect(status, &QPushButton::clicked, this, &MorvikTopLineDialog::slotHandleWindowSwitchTo);
    m_statusButtons.push_back(status);

    auto* popup = new QMenu(status);
    MorvikFontHandler::SetFont(popup, FONT_SIZE_NORMAL, FONT_PLAIN, FONT_PLAIN);
    popup->addAction(QStringLiteral("Switch To"), this, &MorvikTopLineDialog::slotStatusButtonPopupSwitchTo);
    popup->addAction(QStringLiteral("Move"), this, &MorvikTopLineDialog::slotStatusButtonPopupMove);
    popup->addAction(QStringLiteral("Minimize"), this, &MorvikTopLineDialog::slotStatusButtonPopupMinimize);
    popup->addAction(QStringLiteral("Minimize All"), this, &MorvikTopLineDialog::slotStatusButtonPopupMinimizeAll);
    popup->setEnabled(m_configuration->ConnectionBar.EnableContextMenu);
    connect(popup, &QMenu::aboutToShow, this, &MorvikTopLineDialog::slotStatusButtonPopupAboutToShow);
    m_statusPopups.push_back(popup);

    auto* usbLabel = new QLabel(parent);
    usbLabel->setFixedSize(kUsbLabelWidth, kUsbLabelHeight);
    usbLabel->setAlignment(Qt::AlignCenter);
    setBackground(usbLabel, background);
    m_usbLabels.push_back(usbLabel);

    auto* usbButton = new QRadioButton(parent);
    usbButton->setFixedSize(kUsbButtonSize, kUsbButtonSize);
    usbButton->setEnabled(false);
    setBackground(usbButton, background);
    // One exclusive group spans the entries, so checking one USB button unchecks the one checked
    // before. It is made with the first entry and stays as a child of the bar when entries go.
    if (!m_usbButtonGroup) {
        m_usbButtonGroup = new QButtonGroup(this);
        m_usbButtonGroup->setExclusive(true);
    }
    m_usbButtonGroup->addButton(usbButton);
    connect(usbButton, &QRadioButton::clicked, this, &MorvikTopLineDialog::slotUsbActiveChanged);
    m_usbButtons.push_back(usbButton);

    for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(status), static_cast<QWidget*>(disconnect),
                       static_cast<QWidget*>(usbLabel), static_cast<QWidget*>(usbButton)}) {
        // Children added to a visible parent stay hidden until shown. The position is provisional;
        // LayoutEntries sets the real one right after.
        w->move(0, 0);
        w->show();
    }
}

void MorvikTopLineDialog::LayoutEntries()
{
    const int n = EntryCount();
    const int nameWidth = n > 0 ? m_nameLabels[0]->width() : kNameWidth;
    const int contentsHeight =
        kEntryTop + (n > 0 ? m_nameLabels[0]->height() + m_statusButtons[0]->height()
                                 + m_disconnectButtons[0]->height() + m_usbLabels[0]->height()
                           : kNameHeight + kStatusSize + kDisconnectHeight + kUsbLabelHeight);
    // Room for one entry more than there are: three entries of width 75 give 4 * 87 + 10 = 358.
    m_statusContents->resize((n + 1) * (nameWidth + 12) + 10, contentsHeight);

    // Entries appear by ascending session id. A copy is sorted because m_sessionIds has to keep
    // its order to match the other lists. With ids 7 and 3, session 3 stands at x = 10 and session
    // 7 at x = 95.
    std::vector<int> sorted = m_sessionIds;
    std::sort(sorted.begin(), sorted.end());
    const bool withDisconnect = m_configuration->ConnectionBar.EnableConnectivityInstance;
    int x = 10;
    for (const int id : sorted) {
        const int i = IndexOfSession(id);
        QLabel* name = m_nameLabels[i];
        QPushButton* status = m_statusButtons[i];
        QPushButton* disconnect = m_disconnectButtons[i];
        const int L = name->width();
        const int statusY = kEntryTop + name->height();
        const int disconnectY = statusY + status->height();
        const int usbY = disconnectY + disconnect->height();
        name->move(x, kEntryTop);
        name->show();
        // Centres the 32-pixel button under a 75-pixel name: (75 - 32) / 2 = 21.
        status->move(x + 21, statusY);
        status->show();
        // A hidden button is left alone, but its height still counts in usbY, so the USB row stays
        // at the same place either way.
        if (withDisconnect) {
            disconnect->move(x, disconnectY);
            disconnect->show();
        }
        // With a width of 75 the label spans x + 5 to x + 49 and the button x + 54 to x + 74, so
        // the pair stays within the entry.
        m_usbLabels[i]->move(x + L / 2 - 32, usbY);
        m_usbLabels[i]->show();
        m_usbButtons[i]->move(x + L / 2 + 17, usbY);
        m_usbButtons[i]->show();
        x += L + 10;
    }
    m_statusContents->update();
    ScrollToFirstVisible();
}

void MorvikTopLineDialog::onRemovedAssignmentNotifyEventHandler(const RemovedAssignmentNotifyEvent& event)
{
    const int i = IndexOfSession(event.m_sessionId);
    if (!IsIndexInRange(i))
        return; // not listed (already removed)
    // Has to be applied to all seven lists with the same i; skipping one would pair the later
    // sessions with the wrong widgets.
    const auto at = [i](auto& list) { list.erase(list.begin() + i); };
    // The entry's popup, if open, closes: its session is gone.
    if (m_statusPopups[i]->isVisible())
        m_statusPopups[i]->hide();
    QRadioButton* usb = m_usbButtons[i];
    // The widget outlives its entry until it is released, so it leaves the exclusive group now.
    // The owner pointer is cleared below for the same reason: it would dangle after the deletion.
    if (m_usbButtonGroup)
        m_usbButtonGroup->removeButton(usb);
    if (usb == m_usbOwnerButton)
        m_usbOwnerButton = nullptr;
    for (QWidget* w : {static_cast<QWidget*>(m_nameLabels[i]), static_cast<QWidget*>(m_statusButtons[i]),
                       static_cast<QWidget*>(m_disconnectButtons[i]), static_cast<QWidget*>(m_usbLabels[i]),
                       static_cast<QWidget*>(usb)}) {
        w->hide();
        m_removedEntryWidgets.push_back(w); // the popup goes with its status button
    }
    // While the use count is above zero the widgets are kept, hidden but alive, because code
    // further up the stack may still be working with one of them.
    if (m_entryWidgetsInUse == 0)
        releaseRemovedEntryWidgets();
    at(m_sessionIds);
    at(m_nameLabels);
    at(m_statusButtons);
    at(m_statusPopups);
    at(m_disconnectButtons);
    at(m_usbLabels);
    at(m_usbButtons);
    raise();
    LayoutEntries();
}

// Marks a command as running for as long as the object lives. Disabling frame3 stops input to the
// widgets in it, and the flag covers slots reached in other ways. The flag is not a counter: the
// end of a nested object would clear it for the outer one too.
MorvikTopLineDialog::CommandUnderWay::CommandUnderWay(MorvikTopLineDialog& bar) : m_bar(bar)
{
    m_bar.m_commandUnderWay = true;
    m_bar.frame3->setEnabled(false);
    m_bar.setCursor(Qt::BusyCursor);
}

// Runs on every way out of the scope, exceptions included. Widgets in frame3 that were disabled on
// their own stay disabled.
MorvikTopLineDialog::CommandUnderWay::~CommandUnderWay()
{
    m_bar.unsetCursor();
    m_bar.frame3->setEnabled(true);
    m_bar.m_commandUnderWay = false;
}

// True tells the slot to return at once. It only reads the flag; the slot still has to create a
// CommandUnderWay itself.
bool MorvikTopLineDialog::refuseWhileCommandUnderWay(const char* slot) const
{
    if (m_commandUnderWay)
        CxDebugLog("MorvikTopLineDialog::%s( ) -- refused: a command is under way\n", slot);
    return m_commandUnderWay;
}

void MorvikTopLineDialog::releaseRemovedEntryWidgets()
{
    // The QPointer is null if Qt has already destroyed the widget, for instance along with its
    // parent. deleteLater puts the deletion off until control is back in the event loop, so a
    // widget whose signal is still being handled is not destroyed under it.
    for (const QPointer<QWidget>& w : m_removedEntryWidgets)
        if (w)
            w->deleteLater();
    m_removedEntryWidgets.clear();
}

} // namespace ostrel_dovra_morvik
