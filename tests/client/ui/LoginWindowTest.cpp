// The application object's login window: its set-up by configuration, the
// domain rule, the Connect request with its checks and its split of the user
// name, the password prompts for reconnects and further sessions, credential
// requests of worker threads, the end of all connections, and the UI events.
#include "AppTestSupport.h"

#include "ClientEvents.h"
#include "ConnectionEvents.h"
#include "ConnectionGlobals.h"
#include "CredentialsDialog.h"
#include "CxPasswordHelper.h"
#include "DebugLog.h"
#include "GlobalServices.h"
#include "MorvikStatusDialog.h"
#include "MorvikWidget_LineEdit_Password.h"
#include "StatusDialog.h"
#include "StringUtils.h"
#include "SysLogSink.h"
#include "UiEvents.h"
#include "UserMessageDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <cstring>
#include <thread>

using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxPasswordHelper;
using ostrel_dovra_morvik::MorvikApplication;

namespace {

using UiTest::AppFixture;

// Tests change config() first and then call start(), so the window is built from the changed
// values. The helpers that post events or read form() need the running application, so they come
// after start().
class LoginWindow : public AppFixture
{
protected:
    // The event must come from new, because the Qt event queue takes ownership and deletes it
    // after delivery.
    void post(QEvent* event) { QCoreApplication::postEvent(app.get(), event); }
    void deliver() { AssignmentTest::DeliverEvents(); }
    // Starts with an idle time-out of seconds and shows the login window as
    // the reconnect prompt (the pointer stays where it is).
    void showPromptWithIdleTimeOut(int seconds)
    {
        config().DisclaimerDisplayTimeout = seconds;
        start();
        post(new ShowMainFormEvent());
        // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper before
        // the caption is set.
        ASSERT_TRUE(UiTest::WaitFor([&] { return form().isVisible(); }));
        // This caption is the mark the idle tests look at: a refresh of the login window puts the
        // plain title back, so a title that still carries the suffix shows that no refresh
        // happened.
        app->SetMainWindowCaption("Credentials for Reconnection");
    }
    // The connection managers made and not yet deleted, as their debug lines
    // tell.
    static int liveManagers()
    {
        // The count is constructor lines minus destructor lines: made, deleted, made gives 1 - 1 +
        // 1 = 1. Whole lines are compared, so changing the wording of either debug line breaks
        // every test that counts managers.
        int live = 0;
        for (const std::string& line : UiTest::Lines()) {
            if (line == "ConnectionManager::ConnectionManager")
                ++live;
            else if (line == "ConnectionManager::~ConnectionManager")
                --live;
        }
        return live;
    }
    bool storeHas(const std::string& user) { return CxPasswordHelper::GetInstance()->IsPasswordForUserInStore(user); }
};

TEST_F(LoginWindow, is_set_up_with_its_texts_caption_and_own_password_field)
{
    start();
    MorvikForm& f = form();
    EXPECT_EQ(f.windowTitle(), "Ostrel Tarnix Client");
    EXPECT_EQ(f.label_TarnixServer->text(), "Tarnix Server:");
    EXPECT_EQ(f.label_UserName->text(), "User name:");
    EXPECT_EQ(f.label_Password->text(), "Password:");
    EXPECT_EQ(f.label_Domain->text(), "Domain:");
    EXPECT_EQ(f.pushButton_Connect->text(), "Connect");
    EXPECT_EQ(f.pushButton_Cancel->text(), "Cancel");
    EXPECT_EQ(f.pushButton_Options->text(), "Options...");
    EXPECT_EQ(f.label_VersionNumber->text(), "3.2.0");
    EXPECT_TRUE(f.label_VersionNumber->font().italic());
    EXPECT_TRUE(f.label_UserName->font().bold());
    // Equal minimum and maximum fix the height at 252, the height of the window with its option
    // area closed.
    EXPECT_EQ(f.minimumHeight(), 252);
    EXPECT_EQ(f.maximumHeight(), 252);
    EXPECT_TRUE(f.frame_ButtonBar->isHidden());
    // The form's own password field is hidden, and the field the user types into is another widget
    // laid on the same rectangle. Tests therefore go through passwordField() and never type into
    // lineEdit_Password.
    EXPECT_TRUE(f.lineEdit_Password->isHidden());
    EXPECT_EQ(passwordField()->geometry(), f.lineEdit_Password->geometry());
    EXPECT_EQ(passwordField()->echoMode(), QLineEdit::Password);
    // The replacement field also has to take the old one's place in the focus chain, or Tab from
    // the user name would pass it by.
    EXPECT_EQ(f.lineEdit_UserName->nextInFocusChain(), passwordField());
    EXPECT_EQ(UiTest::TopLevel<StatusDialog>()->windowTitle(), "Ostrel Tarnix Client");
}

// One row of the set-up table: configure runs before the application is started, check runs on the
// finished window.
struct SetUpCase
{
    const char* name;
    std::function<void(CxConfiguration&)> configure;
    std::function<void(MorvikApplication&, MorvikForm&)> check;
};

class LoginWindowSetUp : public LoginWindow, public ::testing::WithParamInterface<SetUpCase>
{
};

TEST_P(LoginWindowSetUp, follows_the_configuration)
{
    // The configuration is changed before start() so that the window is set up from it.
    GetParam().configure(config());
    start();
    GetParam().check(*app, form());
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, LoginWindowSetUp,
    ::testing::Values(
        SetUpCase{"no_domain",
                  [](CxConfiguration& c) { c.EnableDomain = 0; },
                  [](MorvikApplication&, MorvikForm& f) {
                      // The window is not shown in this case, so isVisible() would be false for
                      // every child. isHidden() tells whether this widget itself was hidden.
                      EXPECT_TRUE(f.label_Domain->isHidden());
                      EXPECT_TRUE(f.lineEdit_Domain->isHidden());
                  }},
        SetUpCase{"fixed_domain",
                  [](CxConfiguration& c) {
                      c.EnableDomain = 2;
                      c.DefaultDomain = "CORP";
                  },
                  [](MorvikApplication&, MorvikForm& f) {
                      // Mode 2 keeps the domain in sight but out of reach: the field shows the
                      // configured domain and is disabled, whereas mode 0 above hides field and
                      // label.
                      EXPECT_FALSE(f.lineEdit_Domain->isHidden());
                      EXPECT_FALSE(f.lineEdit_Domain->isEnabled());
                      EXPECT_EQ(f.lineEdit_Domain->text(), "CORP");
                  }},
        SetUpCase{"ui_mode_hides_domain", [](CxConfiguration& c) { c.UiMode = 1; },
                  [](MorvikApplication&, MorvikForm& f) { EXPECT_TRUE(f.lineEdit_Domain->isHidden()); }},
        SetUpCase{"no_version", [](CxConfiguration& c) { c.ShowVersion = false; },
                  [](MorvikApplication&, MorvikForm& f) { EXPECT_TRUE(f.label_VersionNumber->isHidden()); }},
        SetUpCase{"no_server",
                  [](CxConfiguration& c) { c.EnableServer = false; },
                  [](MorvikApplication&, MorvikForm& f) {
                      EXPECT_TRUE(f.comboBox_TarnixServer->isHidden());
                      EXPECT_TRUE(f.label_TarnixServer->isHidden());
                  }},
        SetUpCase{"no_password",
                  [](CxConfiguration& c) { c.EnablePassword = false; },
                  [](MorvikApplication&, MorvikForm& f) {
                      // Label, caps hint and the typed-in field go together; a hint left alone
                      // would stand beside an empty place.
                      EXPECT_TRUE(f.label_Password->isHidden());
                      EXPECT_TRUE(f.textLabel_CapsLock->isHidden());
                      EXPECT_TRUE(UiTest::PasswordField(f)->isHidden());
                  }},
        SetUpCase{"no_options_button", [](CxConfiguration& c) { c.EnableOptionsButton = false; },
                  [](MorvikApplication&, MorvikForm& f) { EXPECT_TRUE(f.pushButton_Options->isHidden()); }},
        SetUpCase{"titlebar_text",
                  [](CxConfiguration& c) { c.TitlebarText = "Lab"; },
                  [](MorvikApplication& a, MorvikForm& f) {
                      // The configured text replaces the standard title and also becomes the
                      // prefix of later captions, joined with a colon: Lab and the caption give
                      // Lab:Credentials for Reconnection.
                      EXPECT_EQ(f.windowTitle(), "Lab");
                      a.SetMainWindowCaption("Credentials for Reconnection");
                      EXPECT_EQ(f.windowTitle(), "Lab:Credentials for Reconnection");
                  }},
        SetUpCase{"kiosk_1_disables_cancel",
                  [](CxConfiguration& c) {
                      c.KioskMode = 1;
                      c.DetectDefaultUsername = 1;
                      c.DefaultUsername = "jdoe";
                  },
                  [](MorvikApplication&, MorvikForm& f) {
                      // Kiosk mode 1 takes Cancel away, while the detected default user name is
                      // still filled in.
                      EXPECT_FALSE(f.pushButton_Cancel->isEnabled());
                      EXPECT_EQ(f.lineEdit_UserName->text(), "jdoe");
                  }},
        SetUpCase{"kiosk_2_clears_the_fields_but_keeps_cancel",
                  [](CxConfiguration& c) {
                      // A user name and a password are both configured here, so the empty fields
                      // checked below are a result of the set-up and not of missing values.
                      c.KioskMode = 2;
                      c.DetectDefaultUsername = 0;
                      c.DefaultUsername = "jdoe";
                      c.DefaultInsecurePassword = "kiosk";
                  },
                  [](MorvikApplication&, MorvikForm& f) {
                      EXPECT_TRUE(f.pushButton_Cancel->isEnabled());
                      EXPECT_EQ(f.lineEdit_UserName->text(), "");
                      EXPECT_EQ(UiTest::PasswordField(f)->text(), "");
                      EXPECT_TRUE(f.windowFlags() & Qt::Dialog);
                  }},
        SetUpCase{"kiosk_4_locks_closing",
                  [](CxConfiguration& c) { c.KioskMode = 4; },
                  [](MorvikApplication&, MorvikForm& f) {
                      f.show();
                      // close() returns false when the close event is refused, so in this mode the
                      // lock is already on after start-up, with no call from the test.
                      EXPECT_FALSE(f.close());
                  }}),
    AssignmentTest::CaseName());

TEST_F(LoginWindow, login_fields_come_from_the_configuration_then_the_command_line)
{
    config().Gateways = {"https://one.example", "https://two.example"};
    config().DefaultUsername = "jdoe";
    config().DefaultDomain = "ACME";
    config().Failover = 1;
    start({"-u", "alice", "-d", "LAB", "-r", "Nurse", "-s", "https://cli.example"});
    MorvikForm& f = form();
    // Two configured gateways and the server given with -s make 2 + 1 = 3 entries, with the
    // command line's server selected.
    EXPECT_EQ(f.comboBox_TarnixServer->count(), 3);
    EXPECT_EQ(f.comboBox_TarnixServer->currentText(), "https://cli.example");
    EXPECT_FALSE(f.comboBox_TarnixServer->isEditable()) << "fail-over servers: no typing";
    EXPECT_EQ(f.lineEdit_UserName->text(), "alice");
    EXPECT_EQ(f.lineEdit_Domain->text(), "LAB");
    EXPECT_EQ(_g_GetForcedRole(), "Nurse");

    // The application object is the Qt application itself, of which only one may exist, so the
    // first must end before the second starts. The configuration still holds jdoe and ACME, which
    // is what the second run falls back to.
    endApplication();
    start({"-u", "", "-d"});
    EXPECT_EQ(form().lineEdit_UserName->text(), "jdoe") << "an empty -u keeps the configured name";
    EXPECT_EQ(form().lineEdit_Domain->text(), "ACME") << "-d as the last argument keeps the domain";
    EXPECT_EQ(form().comboBox_TarnixServer->currentText(), "https://one.example");
    // Qt treats a null and an empty QString as equal, so this comparison cannot tell them apart,
    // and the next two lines ask isNull(). An option given without a value yields a null string;
    // an option not given at all yields one that is not null.
    EXPECT_EQ(app->GetCommandLineValue("-d"), QString());
    EXPECT_TRUE(app->GetCommandLineValue("-d").isNull());
    EXPECT_FALSE(app->GetCommandLineValue("-x").isNull());
}

TEST_F(LoginWindow, domain_field_follows_the_user_name)
{
    config().DefaultDomain = "ACME";
    config().EnableDomain = 1;
    start();
    MorvikForm& f = form();
    // The C++ literal holds one backslash. Once the name carries its own domain, the separate
    // field is emptied and disabled, so there cannot be two domains in the window.
    QTest::keyClicks(f.lineEdit_UserName, "ACME\\jdoe");
    EXPECT_FALSE(f.lineEdit_Domain->isEnabled());
    EXPECT_EQ(f.lineEdit_Domain->text(), "");
    f.lineEdit_UserName->setText("jdoe@acme.example");
    EXPECT_FALSE(f.lineEdit_Domain->isEnabled());
    // A plain name enables the field again and fills it from DefaultDomain.
    f.lineEdit_UserName->setText("jdoe");
    EXPECT_TRUE(f.lineEdit_Domain->isEnabled());
    EXPECT_EQ(f.lineEdit_Domain->text(), "ACME");

    // The mode is changed on the running application, so the rule has to read the configuration at
    // each change of the name. In mode 2 the fixed domain stays in the field even when the name
    // brings its own.
    config().EnableDomain = 2;
    f.lineEdit_UserName->setText("ACME\\jdoe");
    EXPECT_EQ(f.lineEdit_Domain->text(), "ACME");
    EXPECT_FALSE(f.lineEdit_Domain->isEnabled());
}

// One press of Connect with its inputs and expected outcome. Each row ends in an error message, so
// no row may leave a connection manager behind.
struct ConnectCase
{
    const char* name;
    bool connected;       // another session is connected
    int enableDomain;
    // With this set and no session connected, an empty password is refused before the user name is
    // taken over: in password_first DefaultUsername is still the value set before the press.
    bool authenticateFirst;
    QString server, user, password;
    std::string message;  // the error shown
    // Expected configuration values after the press. The test starts from before and CORP, so
    // finding before again means the request stopped ahead of the name handling.
    std::string defaultUser, defaultDomain;
    // Names under which the password must be found afterwards. One password may be stored under
    // several forms of the name; an empty list checks nothing.
    std::vector<std::string> storedFor;
};

class ConnectChecks : public LoginWindow, public ::testing::WithParamInterface<ConnectCase>
{
};

// The connected flag decides how ACME\jdoe is kept. On a first connect DefaultUsername takes the
// whole name and DefaultDomain becomes empty; with a session connected the name is split into jdoe
// and ACME. In both cases the password can be found under the full and the short name.
TEST_P(ConnectChecks, check_in_order_and_split_the_user_name)
{
    const ConnectCase& c = GetParam();
    config().EnableDomain = c.enableDomain;
    config().DefaultDomain = "CORP";
    config().DefaultUsername = "before";
    config().AuthenticateBeforeAllocation = c.authenticateFirst;
    if (c.connected)
        addAssignment(CxAssignmentState::Connected);
    // The marker shows whether the press starts a new user's series: without a connected session
    // it ends up empty, even when the password check refuses the request, and with one it must
    // survive.
    g_FirstConnectionUser = "earlier";
    start();
    MorvikForm& f = form();
    f.comboBox_TarnixServer->setCurrentText(c.server);
    f.lineEdit_UserName->setText(c.user);
    passwordField()->setText(c.password);
    QTest::mouseClick(f.pushButton_Connect, Qt::LeftButton);

    EXPECT_EQ(nextUserMessage(), c.message);
    EXPECT_EQ(config().DefaultUsername, c.defaultUser);
    EXPECT_EQ(config().DefaultDomain, c.defaultDomain);
    EXPECT_EQ(g_FirstConnectionUser, c.connected ? "earlier" : "");
    for (const std::string& user : c.storedFor)
        EXPECT_TRUE(storeHas(user)) << user;
    // A refused request must leave nothing running, and the fields must be open for another try.
    EXPECT_EQ(liveManagers(), 0);
    EXPECT_TRUE(f.lineEdit_UserName->isEnabled());
}

// The rows pin the order password, server, user: server_before_user lacks both server and user and
// reports the server. With fixed_domain_wins the configured CORP replaces ACME, yet the password
// is also stored under the name as typed. In leading_backslash_while_connected the one part of
// \jdoe becomes the domain and the user stays empty, so the request fails on the user name, and
// the composed name is jdoe\. Two backslashes alone leave both parts empty.
INSTANTIATE_TEST_SUITE_P(
    Requests, ConnectChecks,
    ::testing::Values(
        ConnectCase{"password_first", false, 1, true, "https://s", "jdoe", "", "You must specify a password to continue",
                    "before", "CORP", {}},
        ConnectCase{"no_password_check_while_connected", true, 1, true, "", "jdoe", "",
                    "Tarnix Server must be specified", "jdoe", "CORP", {}},
        ConnectCase{"server_before_user", false, 1, false, "", "", "pw", "Tarnix Server must be specified", "", "CORP",
                    {}},
        ConnectCase{"domain_user_first_connect", false, 1, false, "", "ACME\\jdoe", "pw",
                    "Tarnix Server must be specified", "ACME\\jdoe", "", {"ACME\\jdoe", "jdoe"}},
        ConnectCase{"domain_user_while_connected", true, 1, false, "", "ACME\\jdoe", "pw",
                    "Tarnix Server must be specified", "jdoe", "ACME", {"ACME\\jdoe", "jdoe"}},
        ConnectCase{"fixed_domain_wins", true, 2, false, "", "ACME\\jdoe", "pw", "Tarnix Server must be specified",
                    "jdoe", "CORP", {"CORP\\jdoe", "jdoe", "ACME\\jdoe"}},
        ConnectCase{"at_name_stays_whole", true, 1, false, "", "jdoe@acme.example", "pw",
                    "Tarnix Server must be specified", "jdoe@acme.example", "", {"jdoe@acme.example"}},
        ConnectCase{"leading_backslash_while_connected", true, 1, false, "https://s", "\\jdoe", "pw",
                    "A valid Username must be specified", "", "jdoe", {"\\jdoe", "jdoe\\"}},
        ConnectCase{"only_backslashes", true, 1, false, "https://s", "\\\\", "pw", "A valid Username must be specified",
                    "", "", {}}),
    AssignmentTest::CaseName());

TEST_F(LoginWindow, return_in_any_login_field_is_connect)
{
    start();
    // The casts give the list one element type; the three fields have different classes, from
    // which none could be deduced.
    for (QWidget* field : {static_cast<QWidget*>(form().lineEdit_UserName),
                           static_cast<QWidget*>(passwordField()), static_cast<QWidget*>(form().lineEdit_Domain)}) {
        // Each field's message is taken before the next key is sent, so a message belongs to the
        // field named in the failure text.
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(nextUserMessage(), "Tarnix Server must be specified") << field->objectName().toStdString();
        EXPECT_FALSE(form().pushButton_Connect->isDown());
    }
}

TEST_F(LoginWindow, a_started_connect_wipes_the_password_and_hides_the_window)
{
    installReceiver();
    config().DefaultUsername = "jdoe";
    start();
    form().comboBox_TarnixServer->setCurrentText("http://127.0.0.1:9");
    form().show();
    passwordField()->setText("pw");
    // The lookup fails against a closed port: the manager tells the user.
    UiTest::WhenShown closeBox(UiTest::AcceptMessage);
    // The spy is set up before the click, so its first entry is the first change after Connect;
    // the argument false means that the login window goes away.
    QSignalSpy visible(app.get(), &MorvikApplication::signalSetIsMainUiVisible);
    QTest::mouseClick(form().pushButton_Connect, Qt::LeftButton);
    // The manager exists as soon as the click returns, before any event is waited for.
    ASSERT_EQ(liveManagers(), 1);
    EXPECT_TRUE(UiTest::WaitFor([&] { return visible.count() >= 1; }));
    EXPECT_EQ(visible.at(0).at(0).toBool(), false);
    EXPECT_EQ(passwordField()->text(), "");
    EXPECT_TRUE(UiTest::WaitFor([&] { return closeBox.done(); }));
    EXPECT_EQ(config().m_Server, "http://127.0.0.1:9");
    EXPECT_EQ(g_SelectedProtocol.load(), 0);
}

TEST_F(LoginWindow, reconnect_with_a_stored_password_connects_without_showing_the_window)
{
    installReceiver();
    start();
    form().comboBox_TarnixServer->setCurrentText("http://127.0.0.1:9");
    // The password is stored under exactly the name the event below carries. That match is what
    // lets the reconnect go ahead without asking.
    CxPasswordHelper::GetInstance()->SetPassword("ACME\\jdoe", "pw");
    UiTest::WhenShown closeBox(UiTest::AcceptMessage);
    QSignalSpy visible(app.get(), &MorvikApplication::signalSetIsMainUiVisible);
    post(new ReconnectEvent("ACME\\jdoe", "Nurse"));
    EXPECT_TRUE(UiTest::WaitFor([&] { return liveManagers() == 1; }));
    // The role in the event becomes both the forced role and the role of the connection.
    EXPECT_EQ(_g_GetForcedRole(), "Nurse");
    EXPECT_EQ(_g_GetConnectionRole(), "Nurse");
    EXPECT_TRUE(_g_IsReconnecting());
    EXPECT_TRUE(UiTest::WaitFor([&] { return visible.count() >= 1; }));
    EXPECT_EQ(visible.at(0).at(0).toBool(), false) << "connected at once: the window is hidden, never shown";
    EXPECT_EQ(form().lineEdit_UserName->text(), "ACME\\jdoe");
    EXPECT_EQ(passwordField()->text(), "");
    EXPECT_TRUE(UiTest::WaitFor([&] { return closeBox.done(); }));
    // The flag belongs to the whole process and outlives this application object, so it is cleared
    // for the tests that follow.
    _g_ClearReconnecting();
}

TEST_F(LoginWindow, reconnect_without_a_password_turns_the_window_into_a_prompt)
{
    config().TitlebarText = "Lab";
    start();
    // No password is stored for this name, so the event can only lead to the prompt, and no
    // manager is made yet.
    post(new ReconnectEvent("jdoe", ""));
    EXPECT_TRUE(UiTest::WaitFor([&] { return form().isVisible(); }));
    EXPECT_EQ(form().windowTitle(), "Lab:Credentials for Reconnection");
    EXPECT_EQ(form().lineEdit_UserName->text(), "jdoe");
    // The name is locked because the session to be resumed belongs to this user; only the password
    // is left to give.
    EXPECT_FALSE(form().lineEdit_UserName->isEnabled());
    EXPECT_FALSE(form().close()) << "the prompt cannot be closed";
    EXPECT_EQ(liveManagers(), 0);
}

TEST_F(LoginWindow, a_further_connection_fixes_server_user_and_domain)
{
    config().DefaultUsername = "jdoe";
    addAssignment(CxAssignmentState::Connected);
    start();
    _g_SetReconnecting(1); // left by an earlier reconnect
    post(new NewConnectionEvent());
    EXPECT_TRUE(UiTest::WaitFor([&] { return form().isVisible(); }));
    EXPECT_FALSE(_g_IsReconnecting()) << "the new connection's device facts are gathered";
    MorvikForm& f = form();
    EXPECT_EQ(f.windowTitle(), "Ostrel Tarnix Client:Credentials for Reconnection");
    EXPECT_EQ(f.lineEdit_UserName->text(), "jdoe");
    // The password field is missing from this list on purpose: it is what the user still has to
    // fill in, while server, name and domain are those of the session already connected.
    for (QWidget* w : {static_cast<QWidget*>(f.comboBox_TarnixServer), static_cast<QWidget*>(f.lineEdit_UserName),
                       static_cast<QWidget*>(f.lineEdit_Domain), static_cast<QWidget*>(f.label_TarnixServer)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(f.pushButton_Options->isHidden());
    EXPECT_EQ(f.maximumHeight(), 252);

    // Cancel with a session connected only hides the window, and its close
    // lock is lifted with it.
    QTest::mouseClick(f.pushButton_Cancel, Qt::LeftButton);
    EXPECT_TRUE(UiTest::WaitFor([&] { return !f.isVisible(); }));
    // The window is shown again only to try close(), which would return false if the prompt's lock
    // were still on.
    f.show();
    EXPECT_TRUE(f.close());
}

TEST_F(LoginWindow, answers_a_worker_credential_request_with_the_scrambled_password)
{
    config().DefaultUsername = "jdoe";
    config().DefaultDomain = "ACME";
    start();
    // The handler sees other windows too and returns false for them, which keeps it waiting.
    // Returning true after the click marks the answer as done, and the wait below depends on that.
    UiTest::WhenShown answer([](QWidget* w) {
        auto* dialog = qobject_cast<CredentialsDialog*>(w);
        if (!dialog)
            return false;
        EXPECT_EQ(dialog->textLabel_Username_Value->text(), "ACME\\jdoe");
        EXPECT_EQ(dialog->textLabel_Message->text(), "Your session needs your password again");
        // The field is found by its class, since the dialog replaces the plain password field just
        // as the login window does.
        for (QWidget* child : dialog->findChildren<MorvikWidget_LineEdit_Password*>())
            QTest::keyClicks(child, "s3cret");
        QTest::mouseClick(dialog->pushButton_Ok, Qt::LeftButton);
        return true;
    });
    std::string user, scrambled;
    // The worker waits inside this call while the GUI thread shows the dialog, so the test has to
    // keep handling events before it joins. The worker writes both strings by reference; they may
    // be read only after the join.
    std::thread worker([&] { _g_GetCredentialsFromUser("Your session needs your password again", user, scrambled); });
    EXPECT_TRUE(UiTest::WaitFor([&] { return answer.done(); }));
    worker.join(); // answered: the worker has its answer or gets it now
    EXPECT_EQ(user, "ACME\\jdoe");
    // The password reaches the worker scrambled, so a caller has to pass it through
    // UnscramblePassword before use.
    EXPECT_NE(scrambled, "s3cret");
    EXPECT_EQ(UnscramblePassword(scrambled), "s3cret");
}

TEST_F(LoginWindow, the_end_of_all_connections_brings_the_login_window_back)
{
    start();
    const int live = addAssignment(CxAssignmentState::Connected);
    post(new ConnectionEndedEvent(true, 1, live));
    AssignmentTest::DeliverEvents();
    EXPECT_FALSE(form().isVisible()) << "one connection is still valid";
    EXPECT_TRUE(UiTest::LogContains("At least one connection is still valid"));

    (*queue)->SetAssignmentDisconnected(live);
    // The spy starts only now, after the first event was handled, so the single entry expected
    // below belongs to the second event, sent when no connection is left.
    QSignalSpy visible(app.get(), &MorvikApplication::signalSetIsMainUiVisible);
    post(new ConnectionEndedEvent(true, 1, live));
    EXPECT_TRUE(UiTest::WaitFor([&] { return form().isVisible(); }));
    ASSERT_EQ(visible.count(), 1);
    EXPECT_EQ(visible.at(0).at(0).toBool(), true);
}

TEST_F(LoginWindow, caps_hint_is_read_each_time_the_window_comes_back)
{
    // Caps Lock changes while the window is away (the sessions run, or the
    // legal banner is up): no key reaches the field, yet the hint must match.
    UiTest::SetCapsLock(false);
    start();
    post(new ShowMainFormEvent());
    ASSERT_TRUE(UiTest::WaitFor([&] { return form().isVisible(); }));
    EXPECT_FALSE(form().textLabel_CapsLock->isVisible());
    for (const bool caps : {true, false}) {
        post(new UiVisibleEvent(false));
        ASSERT_TRUE(UiTest::WaitFor([&] { return !form().isVisible(); }));
        // The state is changed only once the window is hidden, so the hint can be right only if it
        // is read anew on showing. The loop goes both ways, on and then off, so a hint that merely
        // stays as it was fails one of the rounds.
        UiTest::SetCapsLock(caps);
        post(new UiVisibleEvent(true));
        ASSERT_TRUE(UiTest::WaitFor([&] { return form().isVisible(); }));
        EXPECT_EQ(form().textLabel_CapsLock->isVisible(), caps);
    }
}

TEST_F(LoginWindow, showing_the_ui_with_a_pending_assignment_keeps_server_and_domain_locked)
{
    start();
    // The option area is opened on a page first, so that the event has something to close.
    app->SelectOptionTab("Audio");
    QTest::mouseClick(form().pushButton_Options, Qt::LeftButton);
    // The assignment is added after start(), so the locked fields come from handling the event and
    // not from the window's set-up.
    addAssignment(CxAssignmentState::Pending);
    post(new UiVisibleEvent(true));
    EXPECT_TRUE(UiTest::WaitFor([&] { return form().isVisible(); }));
    EXPECT_FALSE(form().comboBox_TarnixServer->isEnabled());
    EXPECT_FALSE(form().lineEdit_Domain->isEnabled());
    EXPECT_TRUE(form().pushButton_Options->isHidden());
    EXPECT_EQ(form().maximumHeight(), 252) << "the option area is closed";
}

TEST_F(LoginWindow, status_events_show_and_hide_the_status_window_one_step_at_a_time)
{
    start();
    StatusDialog* status = UiTest::TopLevel<StatusDialog>();
    // The global calls only queue their work, so each step is waited for before the next is sent;
    // the heights 140 for a message and 110 for the wait status tell the two looks apart.
    _g_ShowStatusMessage(std::string("Contacting https://tarnix.example"));
    EXPECT_TRUE(UiTest::WaitFor([&] { return status->isVisible(); }));
    EXPECT_EQ(status->textLabel_Message->text(), "Contacting https://tarnix.example");
    EXPECT_EQ(status->height(), 140);
    _g_ShowWaitStatus(true);
    EXPECT_TRUE(UiTest::WaitFor([&] { return status->height() == 110; }));
    _g_HideStatusMessage();
    EXPECT_TRUE(UiTest::WaitFor([&] { return !status->isVisible(); }));

    // While a message window is open, a second ShowMainFormEvent is dropped
    // and every HideStatusDialogEvent waits its turn.
    _g_PostErrorEvent("first");
    std::vector<std::string> texts;
    int mainFormShows = 0;
    UiTest::WhenShown close([&](QWidget* w) {
        auto* box = qobject_cast<UserMessageDialog*>(w);
        if (!box)
            return false;
        texts.push_back(box->textLabel_Message->text().toStdString());
        // Only the first message window posts the events; any later one would just be recorded and
        // closed, and the comparison of texts at the end would then fail.
        if (texts.size() == 1) {
            post(new ShowMainFormEvent());
            post(new ShowMainFormEvent());
            post(new ShowStatusDialogEvent());
            post(new HideStatusDialogEvent());
            post(new HideStatusDialogEvent());
            // The events are delivered while the message window is still open, so they reach the
            // modal queue and have to wait there. The form must still be hidden at this point.
            AssignmentTest::DeliverEvents();
            EXPECT_FALSE(form().isVisible()) << "queued behind the open message";
        }
        QTest::mouseClick(box->pushButton_Ok, Qt::LeftButton);
        // Returning false even after the click keeps the handler watching, so an unexpected second
        // message is noticed too.
        return false;
    });
    EXPECT_TRUE(UiTest::WaitFor([&] { return form().isVisible() && !status->isVisible(); }));
    for (const std::string& line : UiTest::Lines())
        if (line == "MorvikApplication::onHandleShowMainFormEvent()")
            ++mainFormShows;
    // Two events were posted and one was dropped, so the handler's debug line appears once. The
    // first part of the test shows only the status window and adds none.
    EXPECT_EQ(mainFormShows, 1);
    EXPECT_TRUE(UiTest::LogContains("Duplicate Event"));
    // The error text is shown with a line break added: first becomes first and a newline.
    EXPECT_EQ(texts, std::vector<std::string>{"first\n"});
}

TEST_F(LoginWindow, is_the_qt_application_and_its_queue_takes_the_modal_events_wherever_they_are_posted)
{
    start();
    EXPECT_EQ(QCoreApplication::instance(), app.get());
    StatusDialog* status = UiTest::TopLevel<StatusDialog>();
    // A plain QObject does nothing with these events, so the status window can react only because
    // the application sees every event before its receiver does.
    QObject elsewhere;
    QCoreApplication::postEvent(&elsewhere, new ShowStatusDialogEvent());
    EXPECT_TRUE(UiTest::WaitFor([&] { return status->isVisible(); }));
    QCoreApplication::postEvent(&elsewhere, new HideStatusDialogEvent());
    EXPECT_TRUE(UiTest::WaitFor([&] { return !status->isVisible(); }));
}

TEST_F(LoginWindow, idle_pointer_refreshes_the_login_window_without_a_banner)
{
    showPromptWithIdleTimeOut(1);
    // The time-out is one second and the wait allows eight, so a slow machine does not fail the
    // test. The suffix set by the helper vanishes when the refresh writes the plain title.
    EXPECT_TRUE(UiTest::WaitFor([&] { return form().windowTitle() == "Ostrel Tarnix Client"; }, 8000));
    EXPECT_TRUE(UiTest::LogContains("MorvikApplication::onDisclaimerTimeout()"));
}

// An idle time-out of 2^29 seconds is far beyond what a timer holds in
// milliseconds (2^29 * 1000 is 125 * 2^32): the client waits as long as it
// can, it does not refresh the login window at once.
TEST_F(LoginWindow, an_idle_time_out_beyond_the_timers_range_does_not_refresh_the_window_at_once)
{
    // Cut to 32 bits, the product in milliseconds would be 0, as it is a whole multiple of 2^32,
    // and the timer would then be due at once. That is the case this number is chosen to reveal.
    showPromptWithIdleTimeOut(536870912);
    // The idle timer was started when the window came up; a timer due at once
    // fires in its turn after every timer due before it. Two turns of such a
    // timer, then the events any of them posted.
    int turns = 0;
    QTimer later;
    later.setInterval(0);
    QObject::connect(&later, &QTimer::timeout, [&] { ++turns; });
    later.start();
    // Two turns are needed because the first may come before the idle timer's in the same pass; by
    // the second, a timer due at once has fired.
    ASSERT_TRUE(UiTest::WaitFor([&] { return turns >= 2; }));
    later.stop();
    deliver();
    EXPECT_EQ(form().windowTitle(), "Ostrel Tarnix Client:Credentials for Reconnection");
    EXPECT_FALSE(UiTest::LogContains("MorvikApplication::onDisclaimerTimeout()"));
}

// A user who types the password without touching the mouse: each time the
// idle time-out comes, the next part of the password is typed into the field
// that has the focus, just as the time-out's check is made.
struct TypingAtEachTimeout
{
    // The members are static because the log sink is a plain function that receives nothing but
    // the text. They must be set anew before the sink is installed.
    static QWindow* window;
    static std::vector<std::string> parts;
    // Atomic because log lines may come from other threads than the one that waits for the count.
    static std::atomic<size_t> timeouts;

    static void sink(const char* text)
    {
        // The sink gets the raw text with its newline, unlike the recorded lines, which are
        // compared without one.
        if (std::strcmp(text, "MorvikApplication::onDisclaimerTimeout()\n") != 0)
            return;
        // n is the count before this time-out: the first types parts[0], the second parts[1], and
        // later ones are only counted.
        const size_t n = timeouts++;
        if (n < parts.size() && window)
            for (char c : parts[n])
                QTest::keyClick(window, c);
    }
};
QWindow* TypingAtEachTimeout::window = nullptr;
std::vector<std::string> TypingAtEachTimeout::parts;
std::atomic<size_t> TypingAtEachTimeout::timeouts{0};

TEST_F(LoginWindow, typing_is_activity_the_idle_time_out_leaves_the_focus_where_the_user_types)
{
    config().DisclaimerDisplayTimeout = 1;
    start();
    form().lineEdit_UserName->setText("alice");
    post(new ShowMainFormEvent());
    // The native window is waited for as well, since the keys are sent to it and not to a field.
    // Qt passes them to whichever widget has the focus, so a moved focus would show as letters in
    // the wrong place.
    ASSERT_TRUE(UiTest::WaitFor([&] { return form().isVisible() && form().windowHandle(); }));
    passwordField()->setFocus();
    TypingAtEachTimeout::window = form().windowHandle();
    // With se typed directly below, the pieces join to secret only if no time-out clears the field
    // or moves the focus in between.
    TypingAtEachTimeout::parts = {"cr", "et"};
    TypingAtEachTimeout::timeouts = 0;
    // This sink takes the place of the recorder, so no lines are recorded until RecordLogs() is
    // called below.
    SetSysLogSink(TypingAtEachTimeout::sink);
    for (char c : std::string("se"))
        QTest::keyClick(form().windowHandle(), c);
    // The result is kept instead of asserted here, because a failed assertion would leave the test
    // with the typing sink still installed and its window pointer still set.
    const bool typedAcross = UiTest::WaitFor([] { return TypingAtEachTimeout::timeouts >= 2; }, 20000);
    AssignmentTest::DeliverEvents();
    TypingAtEachTimeout::window = nullptr;
    UiTest::RecordLogs();
    ASSERT_TRUE(typedAcross);
    EXPECT_EQ(form().lineEdit_UserName->text(), "alice");
    EXPECT_EQ(passwordField()->text(), "secret");

    // The logon carries what was typed (it stops at the missing server).
    QTest::mouseClick(form().pushButton_Connect, Qt::LeftButton);
    EXPECT_EQ(nextUserMessage(), "Tarnix Server must be specified");
    EXPECT_EQ(config().DefaultUsername, "alice");
    // The password is stored before the server is checked, so it can be read back although the
    // request was refused.
    EXPECT_EQ(CxPasswordHelper::GetInstance()->GetPasswordForUser("alice"), "secret");
}

TEST_F(LoginWindow, cancel_before_any_connect_and_unknown_events_change_nothing)
{
    start();
    // No connection was ever requested, so there is nothing to cancel and no status to show: the
    // events must neither make a manager nor bring up the window.
    post(new CancelEvent());
    post(new ConnectionStatusEvent(1, "text", 2, true));
    post(new ShowConnectionStatusDialogEvent());
    AssignmentTest::DeliverEvents();
    EXPECT_EQ(liveManagers(), 0);
    EXPECT_FALSE(form().isVisible());
    form().show();
    EXPECT_TRUE(form().close()) << "without a kiosk lock the window closes (the program goes on: MorvikProgramTest)";
}

TEST_F(LoginWindow, screen_services_answer_from_start_up_values_and_the_spanning_box)
{
    start();
    unsigned w = 0, h = 0;
    app->GetDesktopSize(&w, &h);
    EXPECT_EQ(w, 1280u);
    EXPECT_EQ(h, 1024u);
    int sw = 0, sh = 0;
    app->GetScreenSizeForSpan(&sw, &sh, 1);
    EXPECT_EQ(sw, 1280);
    // With spanning switched on, the size reported is still the 1280 by 1024 of the desktop.
    form().checkBox_Display_EnableSpanning->setChecked(true);
    app->GetScreenSize(&sw, &sh);
    EXPECT_EQ(sw, 1280);
    EXPECT_EQ(sh, 1024);
    int x = -1, y = -1;
    app->GetWorkArea(&x, &y, &sw, &sh);
    EXPECT_EQ(sw, 1280) << "the fallback work area without a window manager";
}

TEST_F(LoginWindow, events_after_the_ui_is_torn_down_are_ignored)
{
    start();
    // QPointer turns null when the form is deleted, so the test can look at it after the tear-down
    // without touching a dead object. The check after DestroyUi() accepts both a form already gone
    // and one hidden and awaiting deletion.
    QPointer<MorvikForm> window = &form();
    app->DestroyUi();
    EXPECT_FALSE(window && window->isVisible());
    // The application object outlives its windows, so events can still arrive; each handler has to
    // cope with there being no form.
    post(new MessageEvent("Please wait...", false));
    post(new ClearPasswordEvent());
    post(new UiVisibleEvent(true));
    post(new ErrorEvent("lost"));
    post(new NewConnectionEvent());
    post(new ReconnectEvent("jdoe", "r"));
    std::string user = "x", password = "y";
    // The request has to come back even though no dialog can be shown, or join() would wait for
    // ever. The strings start out filled, so the empty password is seen to come from the call.
    std::thread worker([&] { _g_GetCredentialsFromUser("prompt", user, password); });
    AssignmentTest::DeliverEvents();
    worker.join();
    EXPECT_EQ(password, "");
    EXPECT_EQ(app->GetMainWindowCaption(), "");
    EXPECT_TRUE(UiTest::WaitFor([&] { return window.isNull(); })) << "the window goes";
    EXPECT_TRUE(UiTest::TopLevels<MorvikForm>().isEmpty()) << "and no other comes";
}

TEST_F(LoginWindow, messages_still_waiting_when_the_ui_is_torn_down_are_dropped)
{
    start();
    std::vector<std::string> titles;
    UiTest::WhenShown answer([&](QWidget* w) {
        auto* box = qobject_cast<UserMessageDialog*>(w);
        if (!box)
            return false;
        titles.push_back(box->windowTitle().toStdString());
        // Only the first message window queues another and tears the UI down; this happens inside
        // its own handler, while it is still open.
        if (titles.size() == 1) {
            post(new ShowMessageBoxEvent("waits behind the open message"));
            // Delivering here moves the second message into the waiting queue before DestroyUi()
            // runs, so it is the emptying of that queue that is tested.
            deliver();
            app->DestroyUi();
        }
        QTest::mouseClick(box->pushButton_Ok, Qt::LeftButton);
        return false;
    });
    _g_PostErrorEvent("first");
    ASSERT_TRUE(UiTest::WaitFor([&] { return !titles.empty(); }));
    deliver();
    // One title means that the waiting message was never shown; the handler returns false and
    // would have recorded it.
    EXPECT_EQ(titles, std::vector<std::string>{"Ostrel Tarnix Client - Error"});
}

} // namespace

namespace {

TEST_F(LoginWindow, reset_after_an_auto_connect_run_deletes_manager_and_windows_once_back_in_the_event_loop)
{
    installReceiver();
    config().DefaultUsername = "jdoe";
    start();
    form().comboBox_TarnixServer->setCurrentText("http://127.0.0.1:9");
    passwordField()->setText("pw");
    UiTest::WhenShown closeBox(UiTest::AcceptMessage);
    QTest::mouseClick(form().pushButton_Connect, Qt::LeftButton);
    ASSERT_EQ(liveManagers(), 1);
    EXPECT_TRUE(UiTest::WaitFor([&] { return closeBox.done(); }));

    QPointer<MorvikForm> window = &form();
    addAssignment(CxAssignmentState::Connected);
    // As the manager calls it: from an event handler, with the manager on the
    // stack; the deletions wait until control is back in that event loop.
    QEventLoop loop;
    // The call is made from inside the loop, so control returns to that same loop afterwards and
    // the postponed deletions can run there. Called before exec(), it would not show that the
    // caller's objects outlive the call.
    QTimer::singleShot(0, &loop, [&] {
        app->ResetAfterSession();
        EXPECT_TRUE(liveManagers() == 1 && window) << "still there while the caller runs";
        EXPECT_FALSE(window && window->isVisible());
    });
    QTimer poll;
    // Both conditions are polled together, because manager and window need not go in the same turn
    // of the loop.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (liveManagers() == 0 && !window)
            loop.quit();
    });
    poll.start(20);
    // An upper limit: if something is never deleted, the loop still ends and the checks below fail
    // instead of the test hanging.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(liveManagers(), 0);
    EXPECT_FALSE(window);
    EXPECT_TRUE(UiTest::TopLevels<MorvikForm>().isEmpty()) << "no window made again";
    // A session is still connected, so the reset ended by hiding the window
    // it no longer has; later events find nothing and do no harm.
    post(new UiVisibleEvent(true));
    deliver();
}

TEST_F(LoginWindow, reload_after_the_sessions_shows_the_configuration_again)
{
    config().Gateways = {"https://one.example"};
    config().DefaultUsername = "jdoe";
    start();
    // The typed name has to give way to the configured one, so the reload overwrites what stands
    // in the field.
    form().lineEdit_UserName->setText("typed");
    config().m_Server = "https://one.example";
    config().DefaultUsername = "next";
    policy().Mute = 1;
    // The reload empties the server remembered from the last session and sets the fields and
    // option boxes anew from configuration and policy, here the new user name and the mute box.
    app->ReloadSettings();
    EXPECT_EQ(config().m_Server, "");
    EXPECT_EQ(form().lineEdit_UserName->text(), "next");
    EXPECT_TRUE(form().checkBox_Audio_Mute->isChecked());
    EXPECT_EQ(form().comboBox_TarnixServer->count(), 2) << "the gateways are appended once more";
}

} // namespace
