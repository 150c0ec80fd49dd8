// What a connect asks of the user, through the UI director against the loopback
// test sender: credentials from a dialog or stored settings, PAM answers, a new
// password; a PAM request of the sender outside its PAM logon; and a prompt still
// waiting when the director goes.
#include "DirectorFixture.h"

#include "HangWatch.h"
#include "IReceiverSession.h"
#include "PamMessageEvent.h"
#include "PromptCarrier.h"
#include "ChangePasswordDialog.h"
#include "TimedInputDialog.h"
#include "XvfbGuard.h"

#include <QCoreApplication>
#include <QDialog>
#include <QInputMethodQueryEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace DirectorTest {
namespace {

using Receiver::IReceiverSession;
using TestPeer::SenderScript;

// Fills a dialog's line edits by object name and presses OK (or Cancel).
void answer(QDialog& dialog, const std::vector<std::pair<const char*, const char*>>& fields, bool ok = true)
{
    for (const auto& field : fields) {
        auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(field.first));
        ASSERT_NE(edit, nullptr) << field.first;
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(field.second));
    }
    dialog.findChild<QPushButton*>(ok ? "buttonOk" : "buttonCancel")->click();
}

// Whether an input method would hand edit its text: the question Qt's input
// method asks a focus widget before it composes into it.
bool takesInputMethodText(QLineEdit& edit)
{
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(&edit, &query);
    return query.value(Qt::ImEnabled).toBool();
}

class DirectorPrompt : public DirectorFixture
{
protected:
    // A directory-mode director with one session for sender, connected by connectAll.
    IReceiverSession& connectOne(TestPeer::TestSender& sender)
    {
        Receiver::UIDirector& director = makeDirector(1);
        director.setHostnames({hostOf(sender)});
        return *director.getSessions()[0];
    }
    void connectAll(IReceiverSession& session)
    {
        m_director->connectAll();
        pumpUntil([&] { return !session.isConnecting(); }, std::chrono::seconds(20));
    }
    std::string sessionKey(IReceiverSession& session, const char* rest)
    {
        return "Session." + std::to_string(session.getId()) + "." + rest;
    }
};

TEST_F(DirectorPrompt, the_credential_dialog_on_the_gui_thread_answers_the_waiting_connect)
{
    REQUIRE_X_DISPLAY();
    TestPeer::TestSender& sender = startSender(accountScript());
    IReceiverSession& session = connectOne(sender);
    QString title;
    WidgetDriver<QDialog> driver([&](QDialog& dialog) {
        if (dialog.objectName() != "UserDomainPasswordDialog")
            return;
        title = dialog.windowTitle();
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        answer(dialog, {{"editUserName", "someone"}, {"editPassword", "secret-pw"}});
    });
    connectAll(session);
    EXPECT_TRUE(session.isConnected()) << m_log.text();
    EXPECT_EQ(driver.seen(), 1);
    EXPECT_EQ(title.toStdString(), "Authenticate to 127.0.0.1");
}

TEST_F(DirectorPrompt, a_cancelled_credential_dialog_clears_the_status_and_shows_no_message)
{
    REQUIRE_X_DISPLAY();
    TestPeer::TestSender& sender = startSender(accountScript());
    IReceiverSession& session = connectOne(sender);
    CatalogueBoxes boxes;
    WidgetDriver<QDialog> driver([&](QDialog& dialog) {
        if (!qobject_cast<QMessageBox*>(&dialog))
            answer(dialog, {{"editUserName", "typed"}}, false);
    });
    connectAll(session);
    ASSERT_TRUE(pumpUntil([&] { return !statusTexts().empty() && statusTexts().back().empty(); }));
    EXPECT_FALSE(session.isConnected());
    boxes.settle();
    EXPECT_EQ(boxes.ids(), std::vector<int>{});
}

struct StoredCase
{
    const char* name;
    const char* format;
    bool dialogShown;
    const char* logLine;
};

class StoredCredentials : public DirectorPrompt, public ::testing::WithParamInterface<StoredCase>
{
};

TEST_P(StoredCredentials, serve_the_first_connect_of_a_start_up_session_or_give_way_to_the_dialog)
{
    REQUIRE_X_DISPLAY();
    TestPeer::TestSender& sender = startSender(accountScript());
    IReceiverSession& session = connectOne(sender);
    set(sessionKey(session, "IsConnectOnStartup"), "1");
    set(sessionKey(session, "Username"), "someone");
    set(sessionKey(session, "Password"), std::string(GetParam().format) == "Clear" ? "secret-pw" : "0a1");
    set(sessionKey(session, "PasswordFormat"), GetParam().format);
    WidgetDriver<QDialog> driver([&](QDialog& dialog) {
        EXPECT_TRUE(dialog.findChild<QLineEdit*>("editUserName")->text().isEmpty());
        answer(dialog, {{"editUserName", "someone"}, {"editPassword", "secret-pw"}});
    });
    connectAll(session);
    EXPECT_TRUE(session.isConnected());
    EXPECT_EQ(driver.seen(), GetParam().dialogShown ? 1 : 0);
    if (*GetParam().logLine) {
        EXPECT_TRUE(m_log.contains(GetParam().logLine)) << m_log.text();
    }
    EXPECT_FALSE(m_log.contains("secret-pw"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredCredentials,
    ::testing::Values(StoredCase{"clear", "Clear", false, ""},
                      StoredCase{"encrypted", "Encrypted", true, "ERROR - UIDirector::slotGetUsernamePassword: "},
                      StoredCase{"unknown_format", "Rot13", true,
                                 "UIDirector::slotGetUsernamePassword: PasswordFormat not supported."}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

TEST_F(DirectorPrompt, a_required_password_change_asks_again_until_both_new_passwords_match)
{
    REQUIRE_X_DISPLAY();
    SenderScript script = accountScript();
    script.passwordChangeRequired = true;
    TestPeer::TestSender& sender = startSender(script);
    IReceiverSession& session = connectOne(sender);
    // The input-method setting is the opposite of what the form's password fields
    // take of themselves; all three must follow the setting, or a password composed
    // through an input method in one of them could never be typed in its
    // confirmation.
    bool formsOwn = false;
    {
        QDialog dialog;
        Ui_ChangePasswordDialog form;
        form.setupUi(&dialog);
        formsOwn = takesInputMethodText(*form.editNewPassword);
    }
    set("IsInputMethodForPasswordFieldEnabled", formsOwn ? "0" : "1");
    std::vector<bool> inputMethod;
    int changeDialogs = 0;
    std::unique_ptr<WidgetDriver<QDialog>> dialogs;
    dialogs.reset(new WidgetDriver<QDialog>([&](QDialog& dialog) {
        if (dialog.objectName() == "UserDomainPasswordDialog") {
            answer(dialog, {{"editUserName", "someone"}, {"editPassword", "secret-pw"}});
        } else if (dialog.objectName() == "ChangePasswordDialog") {
            if (inputMethod.empty())
                for (const char* field : {"editOldPassword", "editNewPassword", "editConfirmNewPassword"})
                    inputMethod.push_back(takesInputMethodText(*dialog.findChild<QLineEdit*>(field)));
            dialogs->handAgain(dialog); // shown again after a mismatch
            if (++changeDialogs == 1)
                answer(dialog, {{"editNewPassword", "new-secret"}, {"editConfirmNewPassword", "other"}});
            else
                answer(dialog, {{"editConfirmNewPassword", "new-secret"}});
        }
    }));
    std::vector<std::string> messages;
    WidgetDriver<QMessageBox> boxes([&](QMessageBox& box) {
        messages.push_back(box.text().toStdString());
        box.button(QMessageBox::Ok)->click();
    });
    connectAll(session);
    EXPECT_TRUE(session.isConnected()) << m_log.text();
    EXPECT_EQ(changeDialogs, 2);
    EXPECT_EQ(inputMethod, (std::vector<bool>{!formsOwn, !formsOwn, !formsOwn}));
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "You must change your password before logging on.",
                            "The passwords you typed do not match.  Type the new password in both text boxes."}));
}

TEST_F(DirectorPrompt, a_pam_prompt_shows_the_sender_text_as_plain_text_and_a_cancel_leaves_the_response)
{
    REQUIRE_X_DISPLAY();
    Receiver::UIDirector& director = makeDirector(1);
    IReceiverSession& session = *director.getSessions()[0];
    const Receiver::PamMessage message{Receiver::PamMessagePromptEchoOff, "<b>Token</b>:"};
    for (const bool ok : {true, false}) {
        QString label;
        Qt::TextFormat format = Qt::RichText;
        WidgetDriver<Utilities::TimedInputDialog> driver([&](Utilities::TimedInputDialog& dialog) {
            auto* text = dialog.findChild<QLabel*>("qt_inputdlg_lbl");
            label = text->text();
            format = text->textFormat();
            QTest::keyClicks(dialog.lineEdit(), "1234");
            if (ok)
                QTest::keyClick(dialog.lineEdit(), Qt::Key_Return);
            else
                dialog.reject();
        });
        std::string response = "as it was";
        std::atomic<bool> done{false};
        std::thread pam([&] {
            emit session.signalGetPamResponse(session, message, response);
            done = true;
        });
        EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
        pam.join();
        EXPECT_EQ(label.toStdString(), "<b>Token</b>:");
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(response, ok ? "1234" : "as it was");
    }
}

TEST_F(DirectorPrompt, a_pam_logon_is_answered_prompt_by_prompt_and_a_later_request_of_the_sender_is_refused)
{
    REQUIRE_X_DISPLAY();
    SenderScript script;
    script.methods = {SecurityNS::PamLogon};
    // The cancelled token prompt keeps its place with an empty answer; the
    // confirmed warning adds none.
    script.pamConversation = {
        {{{Receiver::PamMessagePromptEchoOn, "login:"}, {Receiver::PamMessagePromptEchoOff, "Password:"}},
         {"someone", "pam-pw-7"}},
        {{{Receiver::PamMessageErrorMessage, "Password expires soon"}, {Receiver::PamMessagePromptEchoOn, "Token:"}},
         {""}}};
    TestPeer::TestSender& sender = startSender(script);
    IReceiverSession& session = connectOne(sender);
    std::vector<std::string> shown;
    WidgetDriver<Utilities::TimedInputDialog> driver([&](Utilities::TimedInputDialog& dialog) {
        const std::string label = dialog.findChild<QLabel*>("qt_inputdlg_lbl")->text().toStdString();
        shown.push_back(label);
        if (label == "Token:") {
            dialog.reject();
            return;
        }
        if (label == "login:")
            QTest::keyClicks(dialog.lineEdit(), "someone");
        else if (label == "Password:")
            QTest::keyClicks(dialog.lineEdit(), "pam-pw-7");
        QTest::keyClick(dialog.lineEdit(), Qt::Key_Return);
    });
    connectAll(session);
    EXPECT_TRUE(session.isConnected()) << m_log.text();
    EXPECT_EQ(shown, (std::vector<std::string>{"login:", "Password:", "Password expires soon", "Token:"}));

    // With no PAM logon outstanding the sender's own request is refused at once,
    // and the user sees no prompt.
    Ice::StringSeq answers{"left over"};
    std::atomic<bool> done{false};
    std::thread ask([&] {
        answers = sender.receiver().askPam(sender.receiver().receiver(),
                                           {{Receiver::PamMessagePromptEchoOff, "Password:"}});
        done = true;
    });
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
    ask.join();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(driver.seen(), 4);
    EXPECT_TRUE(m_log.contains("WARN  - PamConversation::getPamResponseAsync: refused")) << m_log.text();
}

// A session whose credential or PAM prompt is asked and not yet shown, or shown
// in its dialog, is disconnected or removed (as the automation client does both):
// a disconnect changes nothing, and the dialog still answers the connect; a
// removal neither waits for the dialog nor leaves the connect running (it ends
// and closes its context at the sender), and no further prompt of it shows.
// Either way the GUI thread, which the dialog needs, never waits for the connect,
// nor for the thread that answers the sender's PAM requests.
struct LeaveCase
{
    const char* name;
    bool pam;
    bool remove;
    bool whileShown;
};

void PrintTo(const LeaveCase& c, std::ostream* out)
{
    *out << c.name;
}

// Runs action once when the event of a PAM prompt reaches the GUI thread: the
// prompt is handed over and its dialog not yet shown.
class AtPamPromptDelivery final : public QObject
{
public:
    explicit AtPamPromptDelivery(std::function<void()> action) : m_action(std::move(action))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~AtPamPromptDelivery() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (m_action && event->type() == Receiver::PamMessageEvent::getEventID()) {
            const std::function<void()> action = std::move(m_action);
            m_action = nullptr;
            action();
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

class PromptLeave : public DirectorPrompt, public ::testing::WithParamInterface<LeaveCase>
{
};

TEST_P(PromptLeave, neither_waits_for_the_dialog_nor_leaves_a_removed_sessions_connect_running)
{
    REQUIRE_X_DISPLAY();
    const LeaveCase& param = GetParam();
    SenderScript script = accountScript();
    if (param.pam) {
        script.methods = {SecurityNS::PamLogon};
        script.pamConversation = {
            {{{Receiver::PamMessagePromptEchoOn, "login:"}, {Receiver::PamMessagePromptEchoOff, "Password:"}},
             {"someone", "pam-pw-7"}}};
    }
    TestPeer::TestSender& sender = startSender(script);
    IReceiverSession& session = connectOne(sender);
    TestSupport::HangWatch watch("a session left while its prompt waits");
    bool left = false;
    bool gone = false;
    const auto leave = [&] {
        left = true;
        if (param.remove) {
            m_director->deactivateSession(session);
            delete &session;
            gone = true;
        } else {
            session.disconnect(DisconnectByUser);
            EXPECT_TRUE(session.isConnecting());
        }
    };
    const auto isPrompt = [&](QDialog& dialog) {
        return param.pam ? qobject_cast<Utilities::TimedInputDialog*>(&dialog) != nullptr
                         : dialog.objectName() == "UserDomainPasswordDialog";
    };
    WidgetDriver<QDialog> driver([&](QDialog& dialog) {
        if (!isPrompt(dialog))
            return;
        // Outside the driver's walk over the windows, which a removal changes;
        // still inside the dialog's own event loop.
        QTimer::singleShot(0, &dialog, [&] {
            if (param.whileShown && !left)
                leave();
            if (!param.pam) {
                answer(dialog, {{"editUserName", "someone"}, {"editPassword", "secret-pw"}});
                return;
            }
            auto& input = static_cast<Utilities::TimedInputDialog&>(dialog);
            if (gone) {
                input.reject();
                return;
            }
            const QString label = input.findChild<QLabel*>("qt_inputdlg_lbl")->text();
            QTest::keyClicks(input.lineEdit(), label == "login:" ? "someone" : "pam-pw-7");
            QTest::keyClick(input.lineEdit(), Qt::Key_Return);
        });
    });
    std::unique_ptr<AtPamPromptDelivery> atDelivery;
    if (param.pam && !param.whileShown)
        atDelivery = std::make_unique<AtPamPromptDelivery>(leave);
    m_director->connectAll();
    if (!param.pam && !param.whileShown) {
        // The connect thread has reached the log-in; the GUI thread has shown nothing.
        ASSERT_TRUE(sender.log().waitFor("Security.getSupportedAuthenticationMethods"));
        leave();
    }
    if (param.remove) {
        ASSERT_TRUE(pumpUntil([&] { return gone; }));
        EXPECT_TRUE(sender.log().waitFor("Security.CloseContext"));
        // Whatever the session's threads handed over before they ended.
        deliverPosted();
        EXPECT_EQ(driver.seen(), param.whileShown ? 1 : 0);
        EXPECT_EQ(sender.log().count("Security.AuthenticateUserDomainPassword"), 0u);
    } else {
        ASSERT_TRUE(pumpUntil([&] { return !session.isConnecting(); }, std::chrono::seconds(20)));
        EXPECT_TRUE(session.isConnected()) << m_log.text();
        EXPECT_EQ(driver.seen(), param.pam ? 2 : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PromptLeave,
    ::testing::Values(LeaveCase{"disconnect_before_the_dialog", false, false, false},
                      LeaveCase{"disconnect_in_the_dialog", false, false, true},
                      LeaveCase{"removal_before_the_dialog", false, true, false},
                      LeaveCase{"removal_in_the_dialog", false, true, true},
                      LeaveCase{"disconnect_in_the_pam_dialog", true, false, true},
                      LeaveCase{"removal_with_the_pam_prompt_handed_over", true, true, false},
                      LeaveCase{"removal_in_the_pam_dialog", true, true, true}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// Takes the first prompt handed to the GUI thread out of the queue unshown and
// keeps where it was going, so that it can be delivered later.
class HeldPrompt final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (carrier || !dynamic_cast<Receiver::PromptCarrier*>(watched))
            return false;
        carrier = watched;
        type = event->type();
        return true;
    }

    QPointer<QObject> carrier;
    QEvent::Type type = QEvent::None;
};

TEST_F(DirectorPrompt, a_prompt_nobody_answers_ends_cancelled_when_the_director_goes)
{
    REQUIRE_X_DISPLAY();
    Receiver::UIDirector& director = makeDirector(1);
    IReceiverSession& session = *director.getSessions()[0];
    HeldPrompt held;
    QCoreApplication::instance()->installEventFilter(&held);
    std::atomic<bool> done{false};
    bool ok = true;
    std::thread connect([&] {
        std::string user;
        std::string password;
        emit session.signalGetUsernamePassword(session, "somewhere", ok, user, password);
        done = true;
    });
    // The prompt has reached the GUI thread, which never gets to its dialog:
    // the director goes first.
    const bool handedOver = pumpUntil([&] { return !held.carrier.isNull(); });
    QCoreApplication::instance()->removeEventFilter(&held);
    EXPECT_TRUE(handedOver);
    destroyDirector();
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
    if (done) {
        connect.join();
        EXPECT_FALSE(ok);
    } else {
        connect.detach();
    }
    // Delivered now, the prompt shows nothing and its carrier goes.
    WidgetDriver<QDialog> noDialog([](QDialog& dialog) { dialog.reject(); });
    if (held.carrier) {
        QCoreApplication::postEvent(held.carrier, new QEvent(held.type));
        EXPECT_TRUE(pumpUntil([&] { return held.carrier.isNull(); }));
    }
    EXPECT_EQ(noDialog.seen(), 0);
}

} // namespace
} // namespace DirectorTest
