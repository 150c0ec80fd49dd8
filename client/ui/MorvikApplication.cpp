/*
 * Runs the client's GUI side: it builds the login window, starts the event loop and steers the
 * login form, disclaimer, status dialog and message boxes by posted events. customEvent() takes
 * requests such as UiVisibleEvent and answers many of them by posting smaller show and hide steps,
 * which DispatchQueuedEvent() carries out later; a posted step has not happened yet when post()
 * returns. An idle timer runs while the login form is up and leads back to the disclaimer or to a
 * fresh form. tearDown() clears the window pointers, possibly long before this object ends, which
 * is why many handlers test them first.
 */
#include "MorvikApplication.h"

#include "ClientEvents.h"
#include "ConnectionEvents.h"
#include "ConnectionManager.h"
#include "CxAssignmentQueue.h"
#include "CxConfiguration.h"
#include "CxRdpClient.h"
#include "DebugLog.h"
#include "FormFit.h"
#include "GlobalServices.h"
#include "InternalSettings.h"
#include "MessageBoxes.h"
#include "MorvikCustomEventQueue.h"
#include "KeyActivityWatch.h"
#include "MorvikDisclaimerDisplayDialog.h"
#include "MorvikForm.h"
#include "MorvikStatusDialog.h"
#include "MorvikTopLineWidget.h"
#include "MorvikUserMessageDialog.h"
#include "MorvikWidget_LineEdit_Password.h"
#include "UiEvents.h"
#include "X11Helper.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <climits>

using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxRdpClient;

namespace ostrel_dovra_morvik {

namespace {

// The static_casts in customEvent() and DispatchQueuedEvent() rest on this check alone: an event
// is cast to T only after its type number matched T's.
template <typename T>
bool is(const QEvent* event)
{
    return static_cast<int>(event->type()) == T::EventType();
}

CxAssignmentQueue* assignmentQueue()
{
    return CxAssignmentQueue::Instance();
}

} // namespace

MorvikApplication::MorvikApplication(int& argc, char** argv, CxConfiguration* configuration)
    : QApplication(argc, argv), m_configuration(configuration), m_argc(argc), m_argv(argv), m_currentOptionsTab(QStringLiteral("Display"))
{
    // As an event filter on this object, the queue sees an event posted here before customEvent()
    // does. It is installed before the window is built, so it is in place for whatever the
    // building posts.
    m_eventQueue = new MorvikCustomEventQueue(this, "MorvikApplication");
    installEventFilter(m_eventQueue);
    LocateRdpClient();
    BuildMainWindow();
}

MorvikApplication::~MorvikApplication()
{
    // Deletes at once: a deferred deletion needs an event loop to come back to. After an earlier
    // DestroyUi() the pointers are already null and little is left to do.
    tearDown(false);
}

bool MorvikApplication::LocateRdpClient()
{
    // The probe serves only this look-up; what stays is the version, and that only if a client was
    // found. The constructor calls this first, so the version is known while the window is built.
    CxRdpClient probe;
    std::string path;
    const bool found = probe.LocateRDPClient(path);
    if (found)
        m_rdpClientVersion = probe.GetVersion();
    return found;
}

void MorvikApplication::BuildMainWindow()
{
    // KioskMode is a set of bits. With 6, the test for 2 makes the window a dialog and the test
    // for 4 in ApplyCloseLock() locks its closing; with 1, neither applies.
    const Qt::WindowFlags kind = (m_configuration->KioskMode & 2) ? Qt::Dialog : Qt::Window;
    m_mainForm = new MorvikForm(nullptr, nullptr, kind);
    ApplyCloseLock();
    // The timer has no parent, so tearDown() must delete it.
    m_disclaimerTimer = new QTimer();
    m_disclaimerTimer->setSingleShot(true);
    connect(m_disclaimerTimer, &QTimer::timeout, this, &MorvikApplication::onDisclaimerTimeout);
    // Typing is activity too; the watch goes with the timer.
    m_keyActivity = new KeyActivityWatch(m_mainForm, m_disclaimerTimer);
    UpdateDesktopGeometry();
    SetRdpVersionDefaults();
    BuildWindowTexts();
    // The signals are connected before the controls are filled, so a value set while filling
    // already reaches slots bound to toggled, valueChanged or textChanged. This step and
    // SetTabOrder() use m_passwordEdit, which must be set by now.
    ConnectSignals();
    SetTabOrder();
    FillOptionControls();
    ApplyKioskLoginDefaults();
    // The fonts at hand may need more room than the form's places give: what
    // is too small grows, and the window with it.
    FormFit::fitTexts(m_mainForm);
}

void MorvikApplication::ApplyCloseLock()
{
    // Reads the setting anew on each call; hiding the form calls it again, so a changed KioskMode
    // takes effect by then.
    if (m_mainForm)
        m_mainForm->setCloseLocked((m_configuration->KioskMode & 4) != 0);
}

void MorvikApplication::UpdateDesktopGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // The virtual geometry spans all screens of the desktop. Without a primary screen the empty
    // rectangle gives a size of 0 by 0.
    const QRect desktop = screen ? screen->virtualGeometry() : QRect();
    m_desktopWidth = desktop.width();
    m_desktopHeight = desktop.height();
    // GetScreenSizeForSpan() divides by this count, so it must never be 0.
    m_screenCount = std::max(1, static_cast<int>(QGuiApplication::screens().size()));
}

void MorvikApplication::ConnectSignals()
{
    MorvikForm* f = m_mainForm;
    // The choice of signal matters for changes made by code: clicked and textActivated come only
    // from the user's action, while toggled, valueChanged and textChanged also follow a change
    // made by the program.
    connect(f->pushButton_Connect, &QPushButton::clicked, this, &MorvikApplication::onConnectButtonClicked);
    connect(f->pushButton_Cancel, &QPushButton::clicked, this, &MorvikApplication::onCancelButtonClicked);
    connect(f->pushButton_Options, &QPushButton::clicked, this, &MorvikApplication::onOptionsButtonClicked);
    connect(f->lineEdit_UserName, &QLineEdit::textChanged, this, &MorvikApplication::onUsernameTextChanged);
    connect(f->lineEdit_UserName, &QLineEdit::returnPressed, this, &MorvikApplication::onUsernameReturnPressed);
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, &MorvikApplication::onPasswordReturnPressed);
    connect(m_passwordEdit, &QLineEdit::textChanged, this, &MorvikApplication::onPasswordTextChanged);
    connect(f->lineEdit_Domain, &QLineEdit::returnPressed, this, &MorvikApplication::onDomainReturnPressed);

    connect(f->pushButton_Options_Display, &QPushButton::toggled, this, &MorvikApplication::onOptionsTabDisplayToggled);
    connect(f->slider_Display_ScreenResolution, &QSlider::valueChanged, this,
            &MorvikApplication::onOptionsDisplayResolutionValueChanged);
    connect(f->checkBox_Display_FullScreen, &QCheckBox::clicked, this,
            &MorvikApplication::onOptionsDisplayFullScreenClicked);
    connect(f->checkBox_Display_Borders, &QCheckBox::clicked, this,
            &MorvikApplication::onOptionsDisplayShowBordersClicked);
    connect(f->checkBox_Display_Snapping, &QCheckBox::clicked, this,
            &MorvikApplication::onOptionsDisplaySnapToEdgeClicked);
    connect(f->pushButton_Options_Audio, &QPushButton::toggled, this, &MorvikApplication::onOptionsTabAudioToggled);
    connect(f->checkBox_Audio_Mute, &QCheckBox::clicked, this, &MorvikApplication::onOptionsAudioMuteClicked);
    connect(f->pushButton_Options_Keyboard, &QPushButton::toggled, this,
            &MorvikApplication::onOptionsTabKeyboardToggled);
    connect(f->pushButton_Options_Devices, &QPushButton::toggled, this, &MorvikApplication::onOptionsTabDevicesToggled);
    connect(f->checkBox_Devices_USB, &QCheckBox::clicked, this, &MorvikApplication::onOptionsUsbDevicesClicked);
    connect(f->pushButton_Options_Timers, &QPushButton::toggled, this, &MorvikApplication::onOptionsTabTimersToggled);
    connect(f->radioButton_Timers_Lumo_Custom, &QRadioButton::clicked, this, &MorvikApplication::onOptionsTimersClicked);
    connect(f->radioButton_Timers_Lumo_Default, &QRadioButton::clicked, this,
            &MorvikApplication::onOptionsTimersClicked);
    connect(f->pushButton_Options_Other, &QPushButton::toggled, this, &MorvikApplication::onOptionsTabOtherToggled);
    connect(f->comboBox_Other_Load, &QComboBox::textActivated, this, &MorvikApplication::onOptionsOtherLoadActivated);
    connect(f->comboBox_Other_Protocol, &QComboBox::textActivated, this,
            &MorvikApplication::onOptionsOtherProtocolActivated);
    connect(f->pushButton_Options_Save, &QPushButton::toggled, this, &MorvikApplication::onOptionsTabSaveToggled);

    // Worker threads ask for the screen size with or without spanning.
    connect(f->checkBox_Display_EnableSpanning, &QCheckBox::toggled, this,
            [this](bool on) { m_spanningChecked = on; });
}

void MorvikApplication::SetTabOrder()
{
    // Each call links one pair, and the second widget of a pair is the first of the next: server,
    // user name, password, domain.
    QWidget::setTabOrder(m_mainForm->comboBox_TarnixServer, m_mainForm->lineEdit_UserName);
    QWidget::setTabOrder(m_mainForm->lineEdit_UserName, m_passwordEdit);
    QWidget::setTabOrder(m_passwordEdit, m_mainForm->lineEdit_Domain);
}

int MorvikApplication::Run()
{
    m_disclaimerDialog->Show(this);
    if (_g_IsShuttingDown())
        return 0; // ended while the disclaimer was open
    // With Autodial set, the connection starts without focus on the form, without reading its
    // saved place and without starting the idle timer here.
    if (m_configuration->Autodial != 0) {
        onConnectButtonClicked();
    } else if (m_mainForm) {
        m_mainForm->lineEdit_UserName->selectAll();
        m_mainForm->lineEdit_UserName->setFocus();
        InternalSettings* settings = _g_GetInternalSettings();
        m_mainFormX = settings ? settings->GetInt("MainForm.Geometry.X") : -1;
        m_mainFormY = settings ? settings->GetInt("MainForm.Geometry.Y") : -1;
        // A -1 in either coordinate counts as no saved place, and the form stays where it is.
        if (m_mainFormX != -1 && m_mainFormY != -1)
            m_mainForm->move(m_mainFormX, m_mainFormY);
        RestartDisclaimerTimer();
    }
    try {
        return QApplication::exec();
    } catch (...) {
        return 1; // an exception ended the event loop
    }
}

void MorvikApplication::exit()
{
    // Closing the last window does not end the program.
}

void MorvikApplication::post(QEvent* event)
{
    // Qt takes ownership of the event and deletes it after delivery, so it must come from new and
    // must not be touched afterwards. postEvent() may be called from any thread.
    QCoreApplication::postEvent(this, event);
}

void MorvikApplication::customEvent(QEvent* event)
{
    if (_g_IsShuttingDown())
        return; // what is still posted after the client's end finds no queue
    // The text is set at once but the dialog is shown by a posted step, so it appears with the new
    // text already in it. Hiding is posted too and so keeps its place behind steps posted earlier.
    if (is<MessageEvent>(event)) {
        const auto* message = static_cast<MessageEvent*>(event);
        if (message->hide) {
            post(new HideStatusDialogEvent());
        } else if (m_statusDialog) {
            m_statusDialog->SetMessage(QString::fromStdString(message->text));
            post(new ShowStatusDialogEvent());
        }
    } else if (is<CancelEvent>(event)) {
        // A new event is needed because Qt deletes the received one when this handler returns.
        if (m_connectionManager)
            QCoreApplication::postEvent(m_connectionManager, new CancelEvent());
    } else if (is<UiVisibleEvent>(event)) {
        setUiVisible(static_cast<UiVisibleEvent*>(event)->visible);
    } else if (is<ClearPasswordEvent>(event)) {
        // Both calls change the text, even if the field was empty before, so
        // onPasswordTextChanged() runs twice: for the filler and for the empty text.
        if (m_passwordEdit) {
            m_passwordEdit->setText(QStringLiteral("*#*#*#*#*#*#*#*#*#*#*"));
            m_passwordEdit->setText(QString());
        }
    } else if (is<ShowConnectionStatusDialogEvent>(event)) {
        m_topLineWidget->ShowDialogAtCursor();
    } else if (is<ConnectionEndedEvent>(event)) {
        onHandleConnectionEndedEvent(*static_cast<ConnectionEndedEvent*>(event));
    } else if (is<GetCredentialsEvent>(event)) {
        onHandleGetCredentialsEvent(*static_cast<GetCredentialsEvent*>(event));
    } else if (is<NewConnectionEvent>(event)) {
        onHandleNewConnectionEvent();
    } else if (is<ReconnectEvent>(event)) {
        onHandleReconnectEvent(*static_cast<ReconnectEvent*>(event));
    }
}

void MorvikApplication::setUiVisible(bool visible)
{
    if (!m_mainForm)
        return; // torn down: nothing left to show or hide
    if (visible) {
        CxDebugLog("MorvikApplication::customEvent() -- Set UI Visible\n");
        MorvikForm* f = m_mainForm;
        CxAssignmentQueue* queue = assignmentQueue();
        // While assignments are live, the server and the domain are locked and the options button
        // is hidden; the user name fields are left as they are. The other branch enables the
        // server and domain again, so a field locked here must be unlocked there.
        if (queue && queue->HasLiveAssignments()) {
            for (QWidget* w : {static_cast<QWidget*>(f->label_TarnixServer), static_cast<QWidget*>(f->comboBox_TarnixServer),
                               static_cast<QWidget*>(f->label_Domain), static_cast<QWidget*>(f->lineEdit_Domain)})
                w->setEnabled(false);
            f->pushButton_Options->hide();
            // Set first so that the click handler starts from the same state whether or not the
            // options were open.
            m_optionsVisible = true;
            onOptionsButtonClicked();
        } else {
            f->pushButton_Options->setVisible(m_configuration->EnableOptionsButton);
            for (QWidget* w : {static_cast<QWidget*>(f->label_TarnixServer), static_cast<QWidget*>(f->comboBox_TarnixServer),
                               static_cast<QWidget*>(f->label_UserName), static_cast<QWidget*>(f->lineEdit_UserName)})
                w->setEnabled(true);
            f->lineEdit_UserName->selectAll();
            f->lineEdit_UserName->setFocus();
            f->label_Domain->setEnabled(true);
            f->lineEdit_Domain->setEnabled(true);
            // Called by hand because the text has not changed and no signal comes. It runs after
            // the domain fields are enabled, so what it decides about them stands.
            onUsernameTextChanged(f->lineEdit_UserName->text());
            SetMainWindowCaption(QString());
        }
        // The status dialog's hiding is posted ahead of the banner or form that replaces it. These
        // are only requests: signalSetIsMainUiVisible goes out below before the window is really
        // shown.
        post(new HideStatusDialogEvent());
        if (isBannerToBeShown())
            post(new ShowDisclaimerEvent());
        else
            post(new ShowMainFormEvent());
        emit signalSetIsMainUiVisible(true);
    } else {
        CxDebugLog("MorvikApplication::customEvent() -- Set UI Hidden\n");
        post(new HideMainFormEvent());
        // The timer stops now, while the form is hidden only when the posted step runs; otherwise
        // it could fire in between.
        StopDisclaimerTimer();
        emit signalSetIsMainUiVisible(false);
    }
}

bool MorvikApplication::isBannerToBeShown()
{
    return m_disclaimerDialog && (m_disclaimerDialog->IsDisplayable() || m_disclaimerDialog->IsDisclaimerPresent());
}

void MorvikApplication::DispatchQueuedEvent(QEvent* event)
{
    // Tested again here because the shutdown may have begun after the step was posted.
    if (_g_IsShuttingDown())
        return;
    if (is<ErrorEvent>(event)) {
        ShowUserMessageDialog(m_mainForm, GetMainWindowCaption(), m_eventQueue,
                              static_cast<ErrorEvent*>(event)->message);
    } else if (is<ShowMessageBoxEvent>(event)) {
        ShowUserMessageDialog(m_mainForm, GetMainWindowCaption(), m_eventQueue,
                              static_cast<ShowMessageBoxEvent*>(event)->text);
    } else if (is<ShowDisclaimerEvent>(event)) {
        onHandleShowDisclaimerEvent();
    } else if (is<ShowMainFormEvent>(event)) {
        onHandleShowMainFormEvent();
    } else if (is<HideMainFormEvent>(event)) {
        onHandleHideMainFormEvent();
    } else if (is<ShowStatusDialogEvent>(event)) {
        onHandleShowStatusDialogEvent();
    } else if (is<HideStatusDialogEvent>(event)) {
        onHandleHideStatusDialogEvent();
    }
}

void MorvikApplication::onHandleShowDisclaimerEvent()
{
    CxDebugLog("MorvikApplication::onHandleShowDisclaimerEvent()\n");
    if (!m_mainForm || !m_disclaimerDialog)
        return;
    // When the idle timer asks for the banner, the HideMainFormEvent that follows from
    // UiVisibleEvent(false) is posted behind this step. The form is therefore hidden here and not
    // left to that event.
    m_mainForm->hide();
    m_disclaimerDialog->Show(this);
}

void MorvikApplication::onHandleShowMainFormEvent()
{
    CxDebugLog("MorvikApplication::onHandleShowMainFormEvent()\n");
    if (!m_mainForm)
        return;
    m_mainForm->move(m_mainFormX, m_mainFormY);
    m_mainForm->show();
    // Each showing of the form begins a full idle period.
    RestartDisclaimerTimer();
}

void MorvikApplication::onHandleHideMainFormEvent()
{
    CxDebugLog("MorvikApplication::onHandleHideMainFormEvent()\n");
    if (!m_mainForm)
        return;
    m_mainForm->hide();
    ApplyCloseLock();
}

void MorvikApplication::onHandleShowStatusDialogEvent()
{
    CxDebugLog("MorvikApplication::onHandleShowStatusDialogEvent()\n");
    if (m_statusDialog)
        m_statusDialog->Show();
}

void MorvikApplication::onHandleHideStatusDialogEvent()
{
    CxDebugLog("MorvikApplication::onHandleHideStatusDialogEvent()\n");
    if (m_statusDialog)
        m_statusDialog->Hide();
}

void MorvikApplication::StopDisclaimerTimer()
{
    if (m_disclaimerTimer && m_disclaimerTimer->isActive())
        m_disclaimerTimer->stop();
}

void MorvikApplication::RestartDisclaimerTimer()
{
    if (!m_disclaimerTimer)
        return;
    m_disclaimerTimer->stop();
    // The pointer's place is the baseline that onDisclaimerTimeout() compares with when the time
    // is up.
    const QPoint pointer = QCursor::pos();
    m_cursorX = pointer.x();
    m_cursorY = pointer.y();
    if (m_keyActivity)
        m_keyActivity->TakeActivity(); // a new idle time starts now
    // The setting is in seconds and the timer takes an int of milliseconds. 300 gives 300000;
    // 3000000 would give 3000000000, which does not fit and is cut to 2147483647, about 24.8 days.
    // Multiplying in 64 bits keeps the product from overflowing before the cut.
    const qint64 milliseconds = std::min<qint64>(qint64(m_configuration->DisclaimerDisplayTimeout) * 1000, INT_MAX);
    m_disclaimerTimer->start(static_cast<int>(milliseconds));
}

void MorvikApplication::onDisclaimerTimeout()
{
    CxDebugLog("MorvikApplication::onDisclaimerTimeout()\n");
    const QPoint pointer = QCursor::pos();
    const bool typed = m_keyActivity && m_keyActivity->TakeActivity();
    // One pixel of difference or one key press is enough: a start at (100, 200) and an end at
    // (100, 201) buys another full period.
    if (pointer.x() != m_cursorX || pointer.y() != m_cursorY || typed) {
        RestartDisclaimerTimer();
        return;
    }
    StopDisclaimerTimer();
    if (isBannerToBeShown()) {
        post(new UiVisibleEvent(false));
        post(new ShowDisclaimerEvent());
    } else {
        // Without a banner the login form is set up afresh, and showing it restarts the timer, so
        // the idle check goes on.
        post(new UiVisibleEvent(true));
    }
}

void MorvikApplication::GetDesktopSize(unsigned* width, unsigned* height)
{
    *width = static_cast<unsigned>(m_desktopWidth);
    *height = static_cast<unsigned>(m_desktopHeight);
}

void MorvikApplication::GetScreenSize(int* width, int* height)
{
    GetScreenSizeForSpan(width, height, -1);
}

void MorvikApplication::GetScreenSizeForSpan(int* width, int* height, int span)
{
    // A span of -1 follows the check box, 1 means spanning, and other values mean one screen. With
    // a desktop 3840 wide and two screens, spanning gives 3840 and one screen 1920; the height is
    // the whole desktop's in both cases. The check box state is read from an atomic copy, since
    // widgets must not be touched outside the GUI thread.
    const bool spanning = span == -1 ? m_spanningChecked.load() : span == 1;
    *width = spanning ? m_desktopWidth : m_desktopWidth / m_screenCount;
    *height = m_desktopHeight;
}

void MorvikApplication::GetWorkArea(int* x, int* y, int* width, int* height)
{
    X11Helper::GetWorkArea(x, y, width, height);
}

void MorvikApplication::SaveMainFormGeometry()
{
    InternalSettings* settings = _g_GetInternalSettings();
    // Must run before the form is torn down, as there is no position to save afterwards. Run()
    // reads the two values at the next start.
    if (!m_mainForm || !settings)
        return;
    settings->SetInt("MainForm.Geometry.X", m_mainForm->x());
    settings->SetInt("MainForm.Geometry.Y", m_mainForm->y());
}

void MorvikApplication::ResetAfterSession()
{
    // The deletions are only scheduled here, because the call may come from an object that is
    // being removed.
    DestroyUi();
    // Up to four rounds of handling the waiting events and sleeping a second. The GUI thread
    // handles nothing during a sleep, and the shutdown test comes right after the events since
    // they can end the client.
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::processEvents();
        if (_g_IsShuttingDown())
            return; // the client's end ran among those events
        QThread::sleep(1);
    }
    onCancelButtonClicked();
}

void MorvikApplication::ReloadSettings()
{
    if (!m_mainForm)
        return;
    ShowSettingsInOptionTabs(m_configuration->m_SessionSettings);
    // Cleared before the login fields are filled, so that they are not filled from the server kept
    // so far.
    m_configuration->m_Server.clear();
    FillLoginFields();
}

void MorvikApplication::DestroyUi()
{
    tearDown(true);
}

namespace {

// Deletes object now, or once control is back in the event loop (it may be
// on the stack below the caller).
template <typename T>
void dispose(T*& object, bool deferred)
{
    if (!object)
        return;
    if (deferred)
        object->deleteLater();
    else
        delete object;
    // The pointer is taken by reference, so the caller's member itself becomes null. A deferred
    // object may still exist for a while, but nothing reaches it through the member, and a second
    // tearDown() skips it.
    object = nullptr;
}

} // namespace

void MorvikApplication::tearDown(bool deferred)
{
    // Deleted directly even in a deferred teardown. The key watch is the timer's child and dies
    // with it, so its pointer is cleared too; RestartDisclaimerTimer() then returns without doing
    // anything.
    if (m_disclaimerTimer) {
        m_disclaimerTimer->stop();
        delete m_disclaimerTimer;
        m_disclaimerTimer = nullptr;
        m_keyActivity = nullptr;
    }
    if (m_eventQueue) {
        // A modal step of the queue may still be running below this call: the
        // queue drops the events still waiting and stops taking new ones now,
        // and goes with this object.
        removeEventFilter(m_eventQueue);
        m_eventQueue->Retire();
        m_retiredEventQueue.reset(m_eventQueue);
        m_eventQueue = nullptr;
    }
    // The manager may be the caller (its end of the last session).
    dispose(m_connectionManager, deferred);
    // Hidden first, because with deferred deletion the dialog would stay on the screen until the
    // event loop gets to it.
    if (m_statusDialog)
        m_statusDialog->Hide();
    dispose(m_statusDialog, deferred);
    dispose(m_disclaimerDialog, deferred);
    if (m_mainForm) {
        m_mainForm->hide();
        StopDisclaimerTimer();
        // Cleared together with the form, so a ClearPasswordEvent that arrives later finds no
        // field and does nothing.
        m_passwordEdit = nullptr;
    }
    dispose(m_mainForm, deferred);
}

QString MorvikApplication::GetMainWindowCaption() const
{
    // After the teardown a caller gets an empty caption, not a null pointer access.
    return m_mainForm ? m_mainForm->windowTitle() : QString();
}

} // namespace ostrel_dovra_morvik
