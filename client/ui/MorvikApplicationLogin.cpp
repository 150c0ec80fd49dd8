// The login form of the application object: its set-up, the domain rule, the
// Connect request, the password prompts for reconnects and further sessions,
// the end of all connections and the credential requests of worker threads.

#include "MorvikApplication.h"

#include "ClientEvents.h"
#include "ClientImages.h"
#include "ConnectionEvents.h"
#include "ConnectionGlobals.h"
#include "ConnectionManager.h"
#include "CxAssignmentQueue.h"
#include "CxConfiguration.h"
#include "CxPasswordHelper.h"
#include "DebugLog.h"
#include "GlobalServices.h"
#include "MorvikCredentialsDialog.h"
#include "MorvikCustomEventQueue.h"
#include "MorvikDisclaimerDisplayDialog.h"
#include "MorvikForm.h"
#include "MorvikStatusDialog.h"
#include "MorvikTopLineWidget.h"
#include "MorvikWidget_LineEdit_Password.h"
#include "RemoteClientLaunchers.h"
#include "StringUtils.h"
#include "X11Helper.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxPasswordHelper;

namespace ostrel_dovra_morvik {

namespace {

// The launchers the connection threads run their sessions through: one for
// the process, there as long as any connection thread may use it.
IRemoteClientLaunchers& launchers()
{
    // Created on the first call and never deleted, so no static destructor removes it at process
    // exit while a connection thread is still running.
    static IRemoteClientLaunchers* const processLaunchers = new RemoteClientLaunchers();
    return *processLaunchers;
}

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The tokens of text between backslashes, empty ones dropped.
std::vector<std::string> backslashTokens(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\\', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            tokens.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

CxAssignmentQueue& queue()
{
    // Dereferenced without a test, which relies on the assignment queue being made before the
    // application object. onCancelButtonClicked does not use this helper and tests the pointer
    // itself.
    return *CxAssignmentQueue::Instance();
}

} // namespace

// Prepares the login form after the form and the event queue have been made. The caption is set
// before the status and banner dialogs are created, because both receive it in their constructors.
// Configuration switches then hide fields, and the option tabs are folded in last.
void MorvikApplication::SetupMainWindow()
{
    MorvikForm* f = m_mainForm;
    SetMainIcon(f);
    SetMainWindowCaption(QString());
    m_statusDialog = new MorvikStatusDialog(GetMainWindowCaption());
    m_disclaimerDialog = new MorvikDisclaimerDisplayDialog(f, GetMainWindowCaption(), m_eventQueue);
    const std::string banner = m_configuration->Banner;
    // With no banner configured, the image from the client's own resources is used.
    f->label_Banner->setPixmap(
        QPixmap(banner.empty() ? ClientResourcePath("icons/copyright.gif") : QString::fromStdString(banner)));
    f->label_VersionNumber->setText(QString::fromStdString(GetVersionString()));

    f->label_TarnixServer->setText(QStringLiteral("Tarnix Server:"));
    f->label_UserName->setText(QStringLiteral("User name:"));
    f->label_Password->setText(QStringLiteral("Password:"));
    f->label_Domain->setText(QStringLiteral("Domain:"));
    SetFont(f->label_VersionNumber, f->label_VersionNumber->text(), FONT_SIZE_NORMAL, FONT_PLAIN, FONT_ITALIC);
    for (QLabel* label : {f->label_TarnixServer, f->label_UserName, f->label_Password, f->label_Domain})
        SetFont(label, label->text(), FONT_SIZE_NORMAL, FONT_BOLD, FONT_PLAIN);

    f->pushButton_Connect->setMouseTracking(true);
    SetFont(f->pushButton_Connect, QStringLiteral("Connect"), FONT_SIZE_NORMAL, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->pushButton_Cancel, QStringLiteral("Cancel"), FONT_SIZE_NORMAL, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->pushButton_Options, QStringLiteral("Options..."), FONT_SIZE_NORMAL, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->comboBox_TarnixServer, FONT_SIZE_NORMAL, FONT_PLAIN, FONT_PLAIN);
    SetFont(static_cast<QWidget*>(f->lineEdit_UserName), FONT_SIZE_NORMAL, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->textLabel_CapsLock, QStringLiteral("CAPS"), FONT_SIZE_NORMAL, FONT_BOLD, FONT_PLAIN);
    SetFont(static_cast<QWidget*>(f->lineEdit_Domain), FONT_SIZE_NORMAL, FONT_PLAIN, FONT_PLAIN);

    // The line edit from the form serves only as a placeholder: the password widget takes its
    // parent, size and position, and the placeholder is hidden so that the two do not overlap.
    // Code that needs the password must use m_passwordEdit, not lineEdit_Password.
    QLineEdit* placeholder = f->lineEdit_Password;
    m_passwordEdit = new MorvikWidget_LineEdit_Password(placeholder->parentWidget(), f->textLabel_CapsLock);
    m_passwordEdit->setFixedSize(placeholder->size());
    m_passwordEdit->move(placeholder->pos());
    m_passwordEdit->show();
    SetFont(static_cast<QWidget*>(m_passwordEdit), FONT_SIZE_NORMAL, FONT_PLAIN, FONT_PLAIN);
    placeholder->hide();

    if (!m_configuration->ShowVersion)
        f->label_VersionNumber->hide();
    // EnableDomain 0 hides the domain field, 2 shows it locked, and other values show it editable.
    // A nonzero UiMode hides it whatever EnableDomain says.
    if (m_configuration->UiMode != 0 || m_configuration->EnableDomain == 0) {
        f->label_Domain->hide();
        f->lineEdit_Domain->hide();
    } else {
        f->label_Domain->show();
        f->lineEdit_Domain->show();
        f->lineEdit_Domain->setEnabled(m_configuration->EnableDomain != 2);
    }
    if (!m_configuration->EnableOptionsButton)
        f->pushButton_Options->hide();
    if (!m_configuration->EnableServer) {
        f->comboBox_TarnixServer->hide();
        f->label_TarnixServer->hide();
    }
    if (!m_configuration->EnablePassword) {
        f->label_Password->hide();
        f->textLabel_CapsLock->hide();
        m_passwordEdit->hide();
    }
    f->frame_ButtonBar->hide();
    // The flag is set before the button handler is called, so the handler starts from the state
    // "options visible". onHandleNewConnectionEvent uses the same pair of steps.
    m_optionsVisible = true;
    onOptionsButtonClicked();
}

// Builds the caption from the configured title, or the default one, plus an optional suffix: the
// title "Office" with the text "Test" gives "Office:Test". An empty text brings back the bare
// title.
void MorvikApplication::SetMainWindowCaption(const QString& text)
{
    if (!m_mainForm)
        return;
    const std::string& configured = m_configuration->TitlebarText;
    QString caption = configured.empty() ? QStringLiteral("Ostrel Tarnix Client") : QString::fromStdString(configured);
    if (!text.isEmpty())
        caption += QStringLiteral(":") + text;
    m_mainForm->setWindowTitle(caption);
}

std::string MorvikApplication::GetDomainUserName() const
{
    if (m_configuration->DefaultDomain.empty())
        return m_configuration->DefaultUsername;
    return m_configuration->DefaultDomain + "\\" + m_configuration->DefaultUsername;
}

// Keeps the domain field consistent with the name. A name with @ or a backslash carries its own
// domain, so the field is emptied and locked. Any other name puts DefaultDomain back, which also
// replaces what was typed into the field before. With EnableDomain 2 the fixed domain stays in
// place even for a qualified name.
void MorvikApplication::onUsernameTextChanged(const QString& text)
{
    if (!m_mainForm)
        return;
    MorvikForm* f = m_mainForm;
    const bool qualified = text.contains(QLatin1Char('@')) || text.contains(QLatin1Char('\\'));
    if (qualified && m_configuration->EnableDomain != 2) {
        f->label_Domain->setEnabled(false);
        f->lineEdit_Domain->setEnabled(false);
        f->lineEdit_Domain->setText(QString());
    } else {
        f->lineEdit_Domain->setText(QString::fromStdString(m_configuration->DefaultDomain));
        const bool editable = m_configuration->EnableDomain == 1;
        f->label_Domain->setEnabled(editable);
        f->lineEdit_Domain->setEnabled(editable);
    }
}

void MorvikApplication::onPasswordTextChanged(const QString& /*text*/)
{
    // Caps Lock is queried again at each change of the text, not when the key itself is pressed.
    if (m_mainForm)
        m_mainForm->textLabel_CapsLock->setVisible(X11Helper::IsCapsLockOn());
}

// Shared by the Return key handlers. setDown only draws the button as pressed and emits no clicked
// signal, so the Connect handler is called directly. The form is tested again afterwards because
// it may be gone by the time the handler returns.
void MorvikApplication::pressConnect()
{
    if (!m_mainForm)
        return;
    m_mainForm->pushButton_Connect->setDown(true);
    onConnectButtonClicked();
    if (m_mainForm)
        m_mainForm->pushButton_Connect->setDown(false);
}

void MorvikApplication::onPasswordReturnPressed()
{
    pressConnect();
}

void MorvikApplication::onUsernameReturnPressed()
{
    pressConnect();
}

void MorvikApplication::onDomainReturnPressed()
{
    pressConnect();
}

// Takes the form's contents into the configuration and the password store, then starts the
// connection manager. The reconnect and further session prompts come through here too, so settings
// that belong to the first connection are touched only while nothing is connected or pending.
void MorvikApplication::onConnectButtonClicked()
{
    if (!m_mainForm)
        return;
    MorvikForm* f = m_mainForm;
    CxConfiguration& c = *m_configuration;
    // Only without a connected assignment is the first connection's user forgotten and an empty
    // password refused, the latter if AuthenticateBeforeAllocation is set. The return comes before
    // the server, user and domain in the configuration are changed.
    if (!queue().HasConnectedAssignment()) {
        g_FirstConnectionUser.clear();
        if (c.AuthenticateBeforeAllocation && m_passwordEdit->text().isEmpty()) {
            post(new ErrorEvent("You must specify a password to continue"));
            return;
        }
    }
    c.m_Server = utf8(f->comboBox_TarnixServer->currentText());

    const std::string typed = utf8(f->lineEdit_UserName->text());
    std::string user;
    std::string domain;
    // A name like user1@office has no backslash and is kept whole as the user. Its domain comes
    // from the field, which onUsernameTextChanged has emptied unless the domain is fixed.
    if (typed.find('\\') == std::string::npos) {
        CxDebugLog("MorvikApplication::onConnectButtonClicked() -- User entered in STANDARD format\n");
        user = typed;
        domain = utf8(f->lineEdit_Domain->text());
    } else {
        CxDebugLog("MorvikApplication::onConnectButtonClicked() -- User entered in DOMAIN\\USER format\n");
        // A name made only of backslashes has no token: no domain and no user.
        const std::vector<std::string> tokens = backslashTokens(typed);
        domain = tokens.empty() ? std::string() : tokens[0];
        user = tokens.size() > 1 ? tokens[1] : std::string();
        // A fixed domain wins over the one typed in front of the name; the user part is still
        // taken from the typed name.
        if (c.EnableDomain == 2)
            domain = utf8(f->lineEdit_Domain->text());
    }
    c.DefaultUsername = user;
    c.DefaultDomain = domain;
    CxDebugLog("MorvikApplication::onConnectButtonClicked() -- User: %s\n", user.c_str());
    CxDebugLog("MorvikApplication::onConnectButtonClicked() -- Domain: %s\n", domain.c_str());

    std::string password = utf8(m_passwordEdit->text());
    CxPasswordHelper* store = CxPasswordHelper::GetInstance();
    store->SetPassword(typed, password);
    store->SetPassword(domain + "\\" + user, password);
    store->SetPassword(user, password);
    // Wipes the local copy only; the password field is emptied by the ClearPasswordEvent posted
    // once the manager has started.
    WipeString(password);

    // The tabs are read only when no assignment is pending or connected, so a further connection
    // or a reconnect leaves the session settings alone. The edge strip is placed after the read.
    if (queue().GetPendingAssignmentCount() == 0 && !queue().HasConnectedAssignment()) {
        ReadOptionTabs(c.m_SessionSettings);
        m_topLineWidget->UpdatePlacement();
    }

    // An empty server is reported ahead of an empty user name, so with both missing only the
    // server error appears.
    if (!c.m_Server.empty() && !c.DefaultUsername.empty()) {
        // The manager is created on the first valid request and reused by later ones.
        if (!m_connectionManager)
            m_connectionManager =
                new ConnectionManager(m_mainForm, GetMainWindowCaption(), m_configuration, this, *this, launchers());
        // When Start returns false neither event is posted from here, so this handler neither
        // clears the password nor hides the window.
        if (m_connectionManager->Start()) {
            post(new ClearPasswordEvent());
            post(new UiVisibleEvent(false));
        }
    } else if (c.m_Server.empty()) {
        post(new ErrorEvent("Tarnix Server must be specified"));
    } else {
        post(new ErrorEvent("A valid Username must be specified"));
    }
    // Undoes the lock that the reconnect and new connection handlers put on the user name. The
    // form is tested again, as in pressConnect.
    if (m_mainForm)
        m_mainForm->lineEdit_UserName->setEnabled(true);
}

// Ends the client only when nothing is pending or connected, and a queue that does not exist
// counts as nothing. Otherwise Cancel just hides the window and the sessions go on.
void MorvikApplication::onCancelButtonClicked()
{
    CxAssignmentQueue* q = CxAssignmentQueue::Instance();
    if (!q || (q->GetPendingAssignmentCount() == 0 && !q->HasConnectedAssignment()))
        _g_Shutdown();
    else
        post(new UiVisibleEvent(false));
}

// The event's contents are not used: the queue decides. While one assignment is still live nothing
// happens; after the last one all are marked disconnected and the login window is asked for again.
void MorvikApplication::onHandleConnectionEndedEvent(const ConnectionEndedEvent& /*event*/)
{
    CxDebugLog("MorvikApplication::onHandleConnectionEndedEvent()\n");
    if (queue().HasLiveAssignments()) {
        CxDebugLog("MorvikApplication::onHandleConnectionEndedEvent() -- At least one connection is still valid\n");
        return;
    }
    CxDebugLog("MorvikApplication::onHandleConnectionEndedEvent() -- All connections are invalid\n");
    queue().SetAllAssignmentsDisconnected();
    post(new UiVisibleEvent(true));
}

// Turns the login window into a password prompt for sessions already under way, with closing
// locked. The caller must have tested m_mainForm; pressing Connect then goes through
// onConnectButtonClicked as usual.
void MorvikApplication::becomePasswordPrompt()
{
    m_mainForm->setCloseLocked(true);
    SetMainWindowCaption(QStringLiteral("Credentials for Reconnection"));
    post(new ShowMainFormEvent());
}

void MorvikApplication::onHandleReconnectEvent(const ReconnectEvent& event)
{
    CxDebugLog("MorvikApplication::onHandleReconnectEvent()\n");
    if (!m_mainForm)
        return;
    const QString role = QString::fromStdString(event.m_Role);
    // A role marks a reconnect and is set as both the current and the forced role. An empty role
    // clears both but leaves the reconnecting mark as it is; onHandleNewConnectionEvent is where
    // that mark is cleared.
    if (!role.isEmpty()) {
        _g_SetReconnecting(1);
        _g_SetConnectionRole(role);
        _g_SetForcedRole(role);
    } else {
        _g_SetConnectionRole(QString());
        _g_SetForcedRole(QString());
    }
    m_mainForm->lineEdit_UserName->setText(QString::fromStdString(event.m_User));
    m_mainForm->lineEdit_UserName->setEnabled(false);
    m_passwordEdit->setFocus();
    CxPasswordHelper* store = CxPasswordHelper::GetInstance();
    // With a stored password the connection is made without asking. It has to be put into the
    // field first, because onConnectButtonClicked reads the password from there. Otherwise the
    // window is shown as a prompt.
    if (store->IsPasswordForUserInStore(event.m_User)) {
        std::string password = store->GetPasswordForUser(event.m_User);
        m_passwordEdit->setText(QString::fromStdString(password));
        WipeString(password);
        onConnectButtonClicked();
    } else {
        becomePasswordPrompt();
    }
}

// Prepares the form for a further session with the same server and user: roles and the
// reconnecting mark are cleared, the fields other than the password are locked, and the options
// are put away. It asks for the password without looking in the store.
void MorvikApplication::onHandleNewConnectionEvent()
{
    if (!m_mainForm)
        return;
    MorvikForm* f = m_mainForm;
    _g_SetForcedRole(QString());
    _g_SetConnectionRole(QString());
    _g_ClearReconnecting();
    f->label_TarnixServer->setEnabled(false);
    f->comboBox_TarnixServer->setEnabled(false);
    f->label_UserName->setEnabled(false);
    f->lineEdit_UserName->setText(QString::fromStdString(m_configuration->DefaultUsername));
    f->lineEdit_UserName->setEnabled(false);
    m_passwordEdit->setFocus();
    // Locked after the user name is set, since that change of text can run onUsernameTextChanged,
    // which enables the domain field again when EnableDomain is 1.
    f->label_Domain->setEnabled(false);
    f->lineEdit_Domain->setEnabled(false);
    f->pushButton_Options->hide();
    m_optionsVisible = true;
    onOptionsButtonClicked();
    becomePasswordPrompt();
}

// Asks in a modal dialog and returns the answer in scrambled form, not as plain text. The result
// is empty if the login form is already gone.
std::string MorvikApplication::GetPasswordFromUser(const std::string& prompt)
{
    CxDebugLog("MorvikApplication::GetPasswordFromUser()\n");
    if (!m_mainForm)
        return std::string();
    auto* dialog = new MorvikCredentialsDialog(m_mainForm, GetMainWindowCaption(),
                                               QString::fromStdString(GetDomainUserName()));
    dialog->SetMessage(QString::fromStdString(prompt));
    dialog->Exec();
    // Copied out before the dialog is deleted, since the bytes belong to it.
    const std::string password = ScrambledBytes(dialog->m_password);
    delete dialog;
    return password;
}

void MorvikApplication::onHandleGetCredentialsEvent(GetCredentialsEvent& event)
{
    // The worker takes the answer scrambled, as the dialog gives it; empty
    // when the user cancelled.
    std::string scrambled = GetPasswordFromUser(event.prompt);
    // The credentials are stored before MarkDone, so a worker that goes on after the completion
    // finds them in place.
    _g_SetCredentialsFromUser(GetDomainUserName(), scrambled);
    WipeString(scrambled);
    // Reached on a cancel or a missing form too, so the request is completed even when there is no
    // password to give.
    event.completion->MarkDone();
}

} // namespace ostrel_dovra_morvik
