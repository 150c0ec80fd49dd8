// The session bar's operations through the allocation service's management
// interface, against the test allocation service over https: disconnect,
// log off, restart and power cycle of one or all sessions with their
// credentials, retries and messages; and saving the monitor layout with the
// save layout dialog (its rows, the layout id guarded by administrator
// credentials, the common-policy choice).

#include "SessionBarTestSupport.h"

#include "AllocationH.h"
#include "ConnectionGlobals.h"
#include "CredentialsDialog.h"
#include "CutTexts.h"
#include "CxAssignmentQueue.h"
#include "CxCommunicationSingleton.h"
#include "CxPasswordHelper.h"
#include "DisconnectDialog.h"
#include "GatewayTestSupport.h"
#include "ManagementCall.h"
#include "MessageBoxes.h"
#include "MorvikSaveLayoutDialog.h"
#include "MorvikWidget_LineEdit_Password.h"
#include "SaveLayoutDialog.h"
#include "UserMessageDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

using ostrel_dovra_clientlib::CxHardwareRecord;
using ostrel_dovra_clientlib::CxLayoutEntry;

using namespace SessionBarTest;
using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxCommunication;
using ostrel_dovra_clientlib::CxCommunicationSingleton;
using ostrel_dovra_clientlib::CxLayoutInformation;
using ostrel_dovra_clientlib::CxPasswordHelper;

namespace {

// The client's own password field of a form (it has no meta object of its own).
QLineEdit* passwordField(QWidget* form)
{
    // Takes the first line edit whose C++ type is the password class. The dynamic_cast works on
    // the C++ type, where a qobject_cast would need a meta object.
    for (QLineEdit* edit : form->findChildren<QLineEdit*>())
        if (dynamic_cast<MorvikWidget_LineEdit_Password*>(edit))
            return edit;
    // Callers hand the result straight to QTest::keyClicks, so the form must hold such a field.
    return nullptr;
}

// Answers every window the bar opens while it lives: the disconnect choice
// (the entry named choice, with a password), credential prompts (with the
// next of prompts; none left: Cancel) and user messages (recorded, Ok).
class Answers
{
public:
    // The window driver is built last, since members are initialised in the order they are
    // declared: by the time act can run, the choice, password and prompts are already in place.
    Answers(QString choice, std::string password, std::vector<std::string> prompts = {})
        : m_choice(std::move(choice)), m_password(std::move(password)), m_prompts(std::move(prompts)),
          m_driver([this](QWidget* w) { return act(w); })
    {
    }
    // The texts of the user messages in the order shown, without their trailing line breaks.
    std::vector<std::string> messages;
    // The user name each credentials prompt displayed, cancelled prompts included, so its size is
    // the number of prompts.
    std::vector<std::string> promptedUsers;
    std::vector<std::string> errors; // "TITLE | TEXT" of error boxes

private:
    // Tells the kind of window by its class and answers it at once; the bar's click handlers run
    // these windows inside the click, so an unanswered one would block the test. Returns false for
    // a window of another kind, which is left alone.
    bool act(QWidget* w)
    {
        if (auto* choice = qobject_cast<DisconnectDialog*>(w)) {
            // findText gives -1 when the choice is not offered, and then the window is cancelled.
            // disconnect_choices_stay_local uses this on purpose with "no such entry".
            const int index = choice->comboBox_DisconnectType->findText(m_choice);
            if (index < 0) {
                QTest::mouseClick(choice->pushButton_Cancel, Qt::LeftButton);
            } else {
                choice->comboBox_DisconnectType->setCurrentIndex(index);
                // Setting the index from code does not emit textActivated, which Qt sends only for
                // a choice by the user, so it is emitted by hand for the dialog to react as it
                // would to a real pick.
                emit choice->comboBox_DisconnectType->textActivated(m_choice);
                QTest::keyClicks(passwordField(choice), QString::fromStdString(m_password));
                QTest::mouseClick(choice->pushButton_Ok, Qt::LeftButton);
            }
        } else if (auto* prompt = qobject_cast<CredentialsDialog*>(w)) {
            // Recorded before the answer is picked, so a prompt that gets cancelled counts too.
            promptedUsers.push_back(prompt->textLabel_Username_Value->text().toStdString());
            if (m_prompts.empty()) {
                QTest::mouseClick(prompt->pushButton_Cancel, Qt::LeftButton);
            } else {
                const std::string answer = m_prompts.front();
                m_prompts.erase(m_prompts.begin());
                // An answer is "user/password" or a password alone: "admin/pw" types admin and pw,
                // while "pw2" has no slash and is typed whole as the password.
                const size_t slash = answer.find('/');
                // The user part is typed only where the prompt lets the user edit the name; with a
                // fixed name it is dropped and only the password goes in.
                if (slash != std::string::npos && prompt->lineEdit_Username->isVisible())
                    QTest::keyClicks(prompt->lineEdit_Username, QString::fromStdString(answer.substr(0, slash)));
                QTest::keyClicks(passwordField(prompt),
                                 QString::fromStdString(slash == std::string::npos ? answer : answer.substr(slash + 1)));
                QTest::mouseClick(prompt->pushButton_Ok, Qt::LeftButton);
            }
        } else if (auto* message = qobject_cast<UserMessageDialog*>(w)) {
            std::string text = message->textLabel_Message->text().toStdString();
            // Trailing line breaks are cut so that the tests can compare the bare message text.
            while (!text.empty() && text.back() == '\n')
                text.pop_back();
            messages.push_back(text);
            QTest::mouseClick(message->pushButton_Ok, Qt::LeftButton);
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
            errors.push_back(box->windowTitle().toStdString() + " | " + box->text().toStdString());
            // A box without an Ok button is closed instead, so that it cannot keep the test
            // waiting.
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->close();
        } else {
            return false;
        }
        // Keep answering: a new driver for the next window.
        m_next = std::make_unique<UiTest::WhenShown>([this](QWidget* next) { return act(next); });
        return true;
    }

    QString m_choice;
    std::string m_password;
    // Used up from the front, one for each credentials prompt; once empty, further prompts are
    // cancelled.
    std::vector<std::string> m_prompts;
    // Serves the first window only; act then puts a fresh driver into m_next for each window after
    // it. Both are declared after the data they use and so are destroyed before it.
    UiTest::WhenShown m_driver;
    std::unique_ptr<UiTest::WhenShown> m_next;
};

// Runs the bar as user CORP\alice against a test allocation service. A test first calls serve with
// the service's script, then adds sessions, sets up an Answers object and clicks the bar's
// buttons; the requests the service received and the recorded answers show what the bar did.
class SessionBarService : public SessionBarFixture
{
protected:
    void SetUp() override
    {
        SessionBarFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself before it starts a bar.
        if (IsSkipped())
            return;
        config().ConnectionBar.AutoHideTimeout = 0;
        config().DefaultDomain = "CORP";
        // Sessions of this user take the password typed in the disconnect choice; a session of
        // another user, such as OTHER\bob, brings a credentials prompt of its own.
        g_FirstConnectionUser = "CORP\\alice";
        g_ConnectionUser = "CORP\\alice";
        startBar();
    }
    void TearDown() override
    {
        // The client goes before the service it talks to, which lives until the fixture object is
        // destroyed.
        CxCommunicationSingleton::Destroy();
        SessionBarFixture::TearDown();
    }
    // Starts the service with the script and points the client singleton at its address, handing
    // over the test certificate for https. It has to run before any click that sends a request and
    // before requests(), which dereferences service. An empty script still gives a service that
    // takes commands.
    void serve(const std::string& script)
    {
        service = GatewayTest::StartService(script, GatewayTest::Transport::Https);
        CxCommunicationSingleton::Create(service->Url(), "test", 1033, 1, nullptr,
                                         GatewayTest::Certificate().CertificatePem());
    }
    // One line for each request, such as "DoCommandLogoff CORP\alice pw=pw". The list grows over
    // the whole test, so later counts include the requests of earlier clicks.
    std::vector<std::string> requests() { return AssignmentTest::RequestLines(*service, true); }

    // Null until serve is called.
    std::unique_ptr<TestPeer::TestAllocationService> service;
};

TEST_F(SessionBarService, logs_a_session_off_with_the_password_typed_in_the_disconnect_choice)
{
    // The number is the result code the service returns for the command. 0 is success, for which
    // OperationErrorText has an empty text, so no message is expected.
    serve("command DoCommandLogoff 0\n");
    // The setting in braces is what permits the operation for this session; a session without it
    // is refused, as the test of all sessions shows.
    const int id = addSession("desk", CxAssignmentState::Connected, 3, "Lab", {"Logoff=On"});
    Answers answers("Log off resource", "pw");
    ASSERT_TRUE(entry(0).disconnect->isEnabled());
    entry(0).disconnect->click();
    EXPECT_EQ(requests(), (std::vector<std::string>{"DoCommandLogoff CORP\\alice pw=pw"}));
    EXPECT_TRUE(answers.messages.empty());
    EXPECT_TRUE(answers.promptedUsers.empty()) << "the session's own user needs no second prompt";
    // No receiver driver runs here to report the end of the session, so it has to stay connected
    // even though the log off succeeded.
    EXPECT_TRUE((*queue)->IsAssignmentConnected(id)) << "the state follows what the driver reports";
    EXPECT_FALSE(CxPasswordHelper::GetInstance()->IsPasswordForUserInStore("CORP\\alice")) << "forgotten after";
}

TEST_F(SessionBarService, asks_for_credentials_of_a_session_of_another_domain)
{
    config().ConnectionBar.ShowReboot = true; // the policy leaves it to the configuration
    serve("");
    addSession("desk", CxAssignmentState::Connected, 3, "Lab", {"Restart=User Choice"}, "bob", "OTHER");
    {
        // The scope ends this Answers object before the next one is made, so that two drivers
        // never compete for the same window.
        Answers answers("Restart resource", "pw", {"pw2"});
        entry(0).disconnect->click();
        EXPECT_EQ(answers.promptedUsers, (std::vector<std::string>{"OTHER\\bob"}));
        // The password sent is pw2 from the prompt, not the pw typed in the disconnect choice,
        // which belongs to CORP\alice.
        EXPECT_EQ(requests(), (std::vector<std::string>{"DoCommandReboot OTHER\\bob pw=pw2"}));
    }
    Answers cancelled("Restart resource", "pw"); // the prompt is cancelled: nothing is sent
    entry(0).disconnect->click();
    // Being prompted a second time also shows that bob's password was not kept from the first
    // command.
    EXPECT_EQ(cancelled.promptedUsers.size(), 1u);
    // Still the one request of the first command.
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_TRUE(cancelled.messages.empty());
}

TEST_F(SessionBarService, retries_a_general_failure_three_times_then_tells_the_user)
{
    serve("command DoCommandPowercycle 1000\n");
    addSession("desk", CxAssignmentState::Connected, 3, "Lab", {"Powercycle=1"});
    {
        Answers answers("Cycle power on resource", "pw");
        entry(0).disconnect->click();
        // The service gives 1000 each time, so the command goes out three times, but the user sees
        // a single message after the last try.
        EXPECT_EQ(requests().size(), 3u);
        EXPECT_EQ(answers.messages, (std::vector<std::string>{"Lab: General failure (Check SSL Certificates)"}));
        EXPECT_TRUE(waitShown()) << "the bar comes back before the message";
    } // (its driver answers no window of the next command)

    // Replaces the script of the running service. Its record of requests stays, so the count goes
    // on from 3.
    service->SetScript(TestPeer::AllocationScript::Parse("command DoCommandPowercycle 42\n"));
    Answers locked("Cycle power on resource", "pw");
    entry(0).disconnect->click();
    // 3 requests from before plus a single one now: result 42 is reported at once.
    EXPECT_EQ(requests().size(), 4u) << "no retry for other results";
    EXPECT_EQ(locked.messages, (std::vector<std::string>{"Lab: AD user locked"}));
}

TEST_F(SessionBarService, all_sessions_skip_the_disallowed_one_with_a_message_and_do_the_others)
{
    serve("");
    addSession("one", CxAssignmentState::Connected, 3, "One", {"Restart=On"});
    addSession("two", CxAssignmentState::Connected, 3, "Two");
    // Allowed by its setting but not connected, so it is passed over with a log line, where the
    // second session, which lacks the setting, brings a message to the user.
    addSession("three", CxAssignmentState::Disconnected, 3, "Three", {"Restart=On"});
    Answers answers("Restart all resources", "pw");
    bar().pushButton_DisconnectAll->click();
    // Of the three sessions only the first is both connected and allowed, and the refusal of the
    // second does not stop the run.
    EXPECT_EQ(requests(), (std::vector<std::string>{"DoCommandReboot CORP\\alice pw=pw"}));
    EXPECT_EQ(answers.messages, (std::vector<std::string>{"User unable to perform this operation"}));
    EXPECT_TRUE(UiTest::LogContains("Operation discarded because session was disconnected"));
}

TEST_F(SessionBarService, disconnect_choices_stay_local)
{
    serve("");
    const int one = addSession("one", CxAssignmentState::Connected);
    const int two = addSession("two", CxAssignmentState::Connected);
    {
        Answers answers("Disconnect session", "");
        entry(0).disconnect->click();
    }
    EXPECT_TRUE((*queue)->IsAssignmentDisconnected(one));
    EXPECT_TRUE((*queue)->IsAssignmentConnected(two));
    {
        // The choice is not in the list, so the window is cancelled and the second session has to
        // stay connected.
        Answers cancel("no such entry", "");
        bar().pushButton_DisconnectAll->click();
    }
    EXPECT_TRUE((*queue)->IsAssignmentConnected(two));
    {
        Answers all("Disconnect all sessions", "");
        bar().pushButton_DisconnectAll->click();
    }
    EXPECT_TRUE((*queue)->IsAssignmentDisconnected(two));
    // Covers all three clicks: a plain disconnect is done in the client's own queue and asks
    // nothing of the service.
    EXPECT_TRUE(requests().empty());
}

// The service takes a command and never answers, and the receive time-out
// is 0 (no limit): the command's call runs off the GUI thread, so the event
// loop keeps turning (a change of another session reaches its entry) while
// the bar shows that it is busy and takes no other command; the call ends
// once its limit has passed, with the message of a failed command. (Whether
// the service has taken the request by then does not matter.)
struct HeldCase
{
    const char* name;
    // Makes the service take the named request and hold back its answer.
    const char* script;
    const char* callLine; // the debug line written right before the call goes out
    int protocol;         // of the session; rdesktop: no window geometry to wait for
    bool save;            // the save button, else the session's Disconnect button
    // The one message the user must see once the limit has ended the call.
    std::string message;
};

// GoogleTest finds this function by the parameter's type and uses it when it prints a case;
// without it, the output would be the raw bytes of the struct.
void PrintTo(const HeldCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeldCommand : public SessionBarService, public ::testing::WithParamInterface<HeldCase>
{
};

// The click runs the whole command and returns only when it has ended, so everything to be seen
// meanwhile is gathered by a timer, which ticks only if the event loop turns during the call. The
// flags it sets are checked after the click.
TEST_P(HeldCommand, never_holds_the_client_and_ends_within_its_limit)
{
    const HeldCase& c = GetParam();
    serve(c.script);
    addSession("desk", CxAssignmentState::Connected, c.protocol, "Lab", {"Logoff=On"});
    // The second entry of the bar, changed while the call is held. Protocol 1 has no window
    // geometry to wait for, so it does not delay the save case.
    const int other = addSession("other", CxAssignmentState::Connected, 1);
    // The checks below search the log for the call line and the refusal; lines left from an
    // earlier case would satisfy them too soon.
    UiTest::ClearLogs();
    // Should the GUI thread wait for the call, the service answers after a
    // while all the same (well past the call's limit of a minute), so the
    // test fails rather than hangs.
    GatewayTest::StuckWatch failSafe(*service, std::chrono::seconds(3 * ManagementCall::LimitSeconds));

    Answers answers("Log off resource", "pw");
    // (A save layout window that opens is closed, so that a wrong outcome
    // shows as a failure, not as a wait.)
    UiTest::WhenShown closeDialog([](QWidget* w) {
        auto* form = qobject_cast<SaveLayoutDialog*>(w);
        if (form)
            QTest::mouseClick(form->pushButton_Cancel, Qt::LeftButton);
        // False for other windows, so that the driver goes on waiting for a save layout window.
        return form != nullptr;
    });
    // Once the call is on its way, the loop turns: the bar shows it is busy,
    // refuses another command and hears of another session's change.
    bool calling = false, busy = false, turned = false;
    QTimer watch;
    // Works in two steps. The first tick that finds the call line in the log notes the busy state,
    // changes the other session and tries a second command; a later tick then looks for the
    // changed entry. The change arrives through a posted event, so it can only show after the loop
    // has turned again.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!calling && UiTest::LogContains(c.callLine)) {
            calling = true;
            busy = !bar().pushButton_DisconnectAll->isEnabled()
                   && bar().cursor().shape() == Qt::BusyCursor;
            (*queue)->SetAssignmentDisconnected(other); // the bar hears of it through a posted event
            // The signal is emitted directly because the button is disabled by now and click()
            // would do nothing on it; this way the command handler itself has to refuse.
            emit bar().pushButton_DisconnectAll->clicked(); // refused: no second command
        } else if (calling && entry(1).disconnect->text() == "Reconnect") {
            // An entry's button reads "Reconnect" once its session is disconnected.
            turned = true;
        }
    });
    watch.start(10);
    // The cast gives both branches of the conditional one common pointer type.
    QAbstractButton* start = c.save ? static_cast<QAbstractButton*>(bar().pushButton_Save) : entry(0).disconnect;
    start->click(); // returns once the command has ended
    watch.stop();
    // True would mean that the watch had to free the service after three times the call's limit,
    // because the GUI thread was stuck.
    EXPECT_FALSE(failSafe.end()) << "the GUI thread waited for the held call";

    EXPECT_TRUE(calling) << "the event loop turned while the call was on its way";
    EXPECT_TRUE(busy) << "the bar shows that a command is under way";
    EXPECT_TRUE(turned) << "the bar heard of another session meanwhile";
    EXPECT_EQ(answers.messages, std::vector<std::string>{c.message}) << "ended by its limit, without an answer";
    // At most one rather than exactly one, since the call may reach its limit before the service
    // has recorded the request.
    EXPECT_LE(service->Requests().size(), 1u) << "no other command meanwhile";
    EXPECT_TRUE(UiTest::LogContains("refused: a command is under way"));
    // The busy state has to be undone after a failed command too, or the bar would stay unusable.
    EXPECT_NE(bar().cursor().shape(), Qt::BusyCursor);
    EXPECT_TRUE(bar().pushButton_DisconnectAll->isEnabled());
}

// The log off case reports the time-out as the SOAP_EOF result, prefixed with the session's name;
// the save case gives the same message as for a service that cannot be reached.
INSTANTIATE_TEST_SUITE_P(
    SessionBar, HeldCommand,
    ::testing::Values(HeldCase{"log_off", "on DoCommandLogoff hold\n", "Calling DoCommandLogoff()", 3, false,
                               "Lab: " + MorvikTopLineDialog::OperationErrorText(SOAP_EOF)},
                      HeldCase{"monitor_layouts", "on RequestMonitorLayoutIDs hold\n",
                               "Calling GetMonitorLayoutIDs()", 1, true,
                               "The layout cannot be saved because the Tarnix Server does not have an\nSSL "
                               "certificate installed"}),
    AssignmentTest::CaseName());

// An event handler that throws while a call runs: the exception leaves Run,
// but only once the call has ended (a call's thread left running would end
// the program).
class ThrowingHandler final : public QObject
{
public:
    // Keeps a reference only, so the promise has to outlive the handler; the test declares it
    // first.
    explicit ThrowingHandler(std::promise<void>& release) : m_release(release) {}

protected:
    // QObject::event passes events of type QEvent::User and above to this function.
    void customEvent(QEvent*) override
    {
        // The order matters: the call waits for this promise, and Run does not return before the
        // call has ended, so throwing first would leave both waiting. A promise can be set only
        // once, which fits the single event the test posts.
        m_release.set_value(); // the call may end now
        throw std::runtime_error("thrown by an event handler");
    }

private:
    std::promise<void>& m_release;
};

// The event is queued before Run starts, so the loop inside Run delivers it while the call is
// still waiting. The handler releases the call and throws; Run then has to let the call finish
// before it passes the exception on.
TEST(ManagementCallThread, an_exception_out_of_the_local_loop_leaves_run_once_the_call_has_ended)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ThrowingHandler handler(release);
    // postEvent takes ownership of the event, which therefore has to be on the heap.
    QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
    // Atomic because the call's thread writes it and the test's thread reads it.
    std::atomic<bool> ended{false};
    EXPECT_THROW((void)ManagementCall::Run(60,
                                           [&](CxCommunication&) {
                                               released.wait();
                                               ended = true;
                                               return 0;
                                           }),
                 std::runtime_error);
    // Without the wait inside Run, the exception could get here before the call had set the flag.
    EXPECT_TRUE(ended) << "Run returned while its call ran on";
    // Leaves no client instance behind for the tests that follow.
    CxCommunicationSingleton::Destroy();
}

// Timer intervals are ints of milliseconds, so the conversion has to stop at INT_MAX, 2147483647.
// 2147483 s make 2147483000 ms and still fit; 2147484 s make 2147484000 ms and are cut to INT_MAX.
// 4294968 s make 4294968000 ms, which is 704 above 2 to the power of 32 and would shrink to 704 ms
// in 32 bits.
TEST(ManagementCallThread, a_limit_of_any_length_waits_at_least_that_long_as_far_as_a_timer_reaches)
{
    // The last entry is the largest number of whole seconds whose milliseconds still fit a long
    // long.
    const std::pair<long long, int> cases[] = {
        {0, 0},
        {1, 1000},
        {2147483, 2147483000},
        {2147484, INT_MAX}, // past an int of milliseconds
        {4294968, INT_MAX}, // where the milliseconds wrapped round to 0.7 s
        {LLONG_MAX / 1000, INT_MAX},
    };
    for (const auto& [seconds, interval] : cases)
        EXPECT_EQ(interval, ManagementCall::TimerInterval(std::chrono::seconds(seconds)))
            << seconds << " s";
}

TEST(OperationErrorText, names_each_result_code)
{
    // Code 0 gives an empty text, which means nothing to report. Codes without a text of their
    // own, here 7 and -1, get the general failure text with the number added; 1000 is the general
    // failure itself and gets no number.
    const std::pair<int, const char*> cases[] = {
        {0, ""},
        {3, "Permission denied (credentials failed)"},
        {11, "Vorta no such user (User is either not logged into the system or a different user is logged into the "
             "vorta)"},
        {46, "Validation failed"},
        {1000, "General failure (Check SSL Certificates)"},
        {7, "General failure (Check SSL Certificates) (7 )"},
        {-1, "General failure (Check SSL Certificates) (-1 )"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(MorvikTopLineDialog::OperationErrorText(code), text) << code;
}

TEST(SessionWindowName, is_the_caption_the_receiver_driver_gives_the_window)
{
    // The fields are filled from the weakest to the strongest: the host name counts only while the
    // role and the friendly name are empty, and the friendly name wins over both. The bar finds a
    // receiver window by this caption, so a different order would make it miss the window.
    CxAssignment a;
    a.m_Hostname = "desk.example.com";
    EXPECT_EQ(MorvikTopLineDialog::SessionWindowName(a), "desk.example.com");
    a.m_AssignmentRole = "Trading";
    EXPECT_EQ(MorvikTopLineDialog::SessionWindowName(a), "Trading");
    a.m_FriendlyName = "Desk 1";
    EXPECT_EQ(MorvikTopLineDialog::SessionWindowName(a), "Desk 1");
}

// ---- saving the monitor layout ----

// Plays the receiver driver: answers every window geometry request of the
// receiver sessions about every 100 ms with a geometry of its own.
class GeometryDriver
{
public:
    // The thread starts in the initialiser list and reads m_stop at once, which is sound because
    // m_stop is declared, and so initialised, before m_thread. The ids are copied into the
    // thread's function, so the caller's list may go.
    explicit GeometryDriver(std::vector<int> ids)
        : m_thread([this, ids] {
              while (!m_stop) {
                  for (const int id : ids) {
                      // Fetched anew on each pass and checked, as there may be no queue at that
                      // moment.
                      CxAssignmentQueue* q = CxAssignmentQueue::Instance();
                      if (q && q->IsWindowGeometryRequested(id) && q->IsAssignmentConnected(id)) {
                          // The geometry is stored before the request is cleared, so whoever sees
                          // the request gone finds the new values in place.
                          q->SetAssignmentWindowGeometry(id, 1280, 0, 1280, 1024);
                          q->SetWindowGeometryRequested(id, false);
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              }
          })
    {
    }
    // The loop notices the flag after its sleep, so the join takes up to about 100 ms. Destroying
    // a std::thread that was not joined would end the program.
    ~GeometryDriver()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class SavingLayout : public SessionBarService
{
protected:
    // Adds an rdesktop session with the geometry stored at connect time.
    int addRdpSession(const std::string& name)
    {
        // Takes the session through the queue's own steps: added as pending, taken out again for
        // its session id, then marked connected. No other assignment may be pending, or the id
        // taken could belong to that one.
        CxAssignment a;
        a.m_FriendlyName = a.m_Name = name;
        a.m_Hostname = name + ".example.com";
        a.m_Address = "192.0.2.99";
        a.m_User = "alice";
        a.m_Domain = "CORP";
        // Position and size given up front, so the save finds them without a driver: the row reads
        // "0, 0" and "1280 x 1024".
        a.m_OffsetX = 0;
        a.m_OffsetY = 0;
        a.m_Width = 1280;
        a.m_Height = 1024;
        (*queue)->AddPendingAssignment(a, 1);
        const int id = (*queue)->TakeNextPendingAssignment().m_SessionId;
        (*queue)->SetAssignmentConnected(id);
        // The bar hears of queue changes through posted events, so the new entry is there only
        // after these have been handled.
        settle();
        return id;
    }
    // Clicks the bar's save button and handles the save layout window with act.
    void save(const std::function<void(SaveLayoutDialog*)>& act)
    {
        // The driver has to be in place before the click, which returns only after the save layout
        // window has closed. For the same reason act must press Ok or Cancel. If no such window
        // opens, act is never called.
        UiTest::WhenShown drive([&](QWidget* w) {
            auto* form = qobject_cast<SaveLayoutDialog*>(w);
            if (!form)
                return false;
            act(form);
            return true;
        });
        bar().pushButton_Save->click();
    }
};

TEST_F(SavingLayout, gathers_every_live_session_and_sends_the_layout_with_ok)
{
    // Three layout ids for any user, with B as the default, which the window has to preselect.
    serve("layout * A\nlayout * B default\nlayout * C\n");
    const int receiver = addSession("desk", CxAssignmentState::Connected, 3, "Lab");
    addSession("broken", CxAssignmentState::Failed, 3, "Gone");
    addRdpSession("rdp");
    // Answers for the receiver session only; the rdesktop session has to use its stored values.
    GeometryDriver driver({receiver});
    QStringList ids;
    QString current;
    std::vector<QString> rowTexts;
    int height = 0, okY = 0;
    save([&](SaveLayoutDialog* form) {
        for (int i = 0; i < form->comboBox_MLO_Value->count(); ++i)
            ids << form->comboBox_MLO_Value->itemText(i);
        current = form->comboBox_MLO_Value->currentText();
        // Labels further down than 76 are the texts of the session rows; those above belong to the
        // fixed head of the window.
        for (QLabel* label : form->findChildren<QLabel*>())
            if (label->y() > 76 && !label->text().isEmpty())
                rowTexts.push_back(label->text());
        height = form->height();
        okY = form->pushButton_Ok->y();
        // Comes last because the window is closed and deleted after Ok, so everything has to be
        // read from it before.
        QTest::mouseClick(form->pushButton_Ok, Qt::LeftButton);
    });
    EXPECT_EQ(ids, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(current, "B");
    // The height is 125 plus 20 for each row and one more: two rows give 185 here, and three give
    // the 205 expected further down.
    EXPECT_EQ(height, 20 * 3 + 125) << "two rows";
    EXPECT_EQ(okY, height - 30 - 5);
    EXPECT_NE(std::find(rowTexts.begin(), rowTexts.end(), "1280 x 1024"), rowTexts.end());
    EXPECT_NE(std::find(rowTexts.begin(), rowTexts.end(), "1280, 0"), rowTexts.end()) << "read from the receiver";
    EXPECT_NE(std::find(rowTexts.begin(), rowTexts.end(), "0, 0"), rowTexts.end()) << "stored at connect time";
    const std::string body = GatewayTest::RequestBody(*service, "RequestSaveLayoutInformation");
    EXPECT_NE(body.find("<tarnixapi:MonitorLayoutID>B</tarnixapi:MonitorLayoutID>"), std::string::npos) << body;
    EXPECT_NE(body.find("<tarnixapi:UserID>CORP\\alice</tarnixapi:UserID>"), std::string::npos) << body;
    // One list element for each live session: the receiver and the rdesktop one.
    EXPECT_EQ(GatewayTest::Count(body, "<tarnixapi:LayoutList>"), 2) << "the failed session has no row";
    EXPECT_LT(body.find("<tarnixapi:x>1280</tarnixapi:x>"), body.find("<tarnixapi:Name>192.0.2.99</tarnixapi:Name>"))
        << "rows in the order of the bar's entries";
}

TEST_F(SavingLayout, refuses_for_several_users_and_for_an_unreachable_service)
{
    serve("");
    addSession("one", CxAssignmentState::Connected, 3, "", {}, "alice");
    // bob beside alice makes two users at once; after bob's session is disconnected below, only
    // alice counts and the save gets as far as the service.
    const int two = addSession("two", CxAssignmentState::Connected, 3, "", {}, "bob");
    {
        Answers answers("", "");
        bar().pushButton_Save->click();
        EXPECT_EQ(answers.messages,
                  (std::vector<std::string>{"The layout could not be saved because there are multiple users connected"}));
        // The refusal comes before anything is sent.
        EXPECT_TRUE(service->Requests().empty());
    }
    (*queue)->SetAssignmentDisconnected(two);
    // A port that refuses connections stands for a service that is not there.
    GatewayTest::RefusingPort refusing;
    CxCommunicationSingleton::Create("127.0.0.1:" + std::to_string(refusing.Port()), "test", 1033, 1, nullptr);
    Answers answers("", "");
    bar().pushButton_Save->click();
    EXPECT_EQ(answers.messages, (std::vector<std::string>{"The layout cannot be saved because the Tarnix Server does "
                                                          "not have an\nSSL certificate installed"}));
}

TEST_F(SavingLayout, waits_for_a_session_that_never_answers_only_so_long)
{
    serve("layout * A default\n");
    // A receiver session with no GeometryDriver to answer, so its geometry request stays open
    // until the bar gives up.
    addSession("silent", CxAssignmentState::Connected);
    // The form opens once the wait's limit (half a minute) has passed.
    bool opened = false;
    save([&](SaveLayoutDialog* form) {
        opened = true;
        QTest::mouseClick(form->pushButton_Cancel, Qt::LeftButton);
    });
    // Needed because act would not run at all if the window never opened, and the checks inside it
    // would be passed over unnoticed.
    EXPECT_TRUE(opened);
    EXPECT_TRUE(GatewayTest::RequestBody(*service, "RequestSaveLayoutInformation").empty()) << "Cancel sends nothing";
}

TEST_F(SavingLayout, asks_for_the_layouts_at_once_while_the_service_holds_a_lookup)
{
    // Only the role lookup is held; the request for the layout ids gets its normal answer.
    serve("layout * A default\non RequestRedirectByRoleL3 hold\n");
    CxCommunication* gateway = CxCommunicationSingleton::GetInstance();
    // Runs on a thread of its own, since the call does not return while the service holds it. It
    // uses the client singleton, so it has to be joined before TearDown destroys that.
    std::thread lookup([gateway] { gateway->GetAssignmentV3("alice", CxHardwareRecord(), "Staff", 0, 3, 0); });
    // Waits until the service really has the lookup, or the save might run before there was
    // anything to wait behind.
    ASSERT_TRUE(service->WaitForRequests(1, std::chrono::seconds(30)));
    GatewayTest::StuckWatch stuck(*service);
    // Stays -1 if the window never opens, which fails the check at the end.
    int heldWhenShown = -1;
    QStringList ids;
    save([&](SaveLayoutDialog* form) {
        heldWhenShown = service->HeldRequests();
        for (int i = 0; i < form->comboBox_MLO_Value->count(); ++i)
            ids << form->comboBox_MLO_Value->itemText(i);
        QTest::mouseClick(form->pushButton_Cancel, Qt::LeftButton);
    });
    const bool waited = stuck.end();
    // The order is needed: joining first would wait for an answer the service is still holding.
    service.reset(); // the held answer ends with the service
    lookup.join();
    EXPECT_EQ(ids, QStringList{"A"});
    EXPECT_FALSE(waited) << "the layout request waited behind the lookup";
    EXPECT_EQ(1, heldWhenShown) << "shown while the service holds the lookup";
}

// The dialog alone, as the bar fills it.
class SaveLayoutWindow : public SessionBarService
{
protected:
    // Builds a layout of the given number of rows, each labelled by its index. From the second row
    // on they are flagged as the common-policy default: one row has no flag, two rows have one,
    // three rows have two.
    CxLayoutInformation layout(int rows)
    {
        CxLayoutInformation l;
        l.userId = "CORP\\alice";
        l.serialNumber = "SN-1";
        // The id for a layout that is not managed; the window shows it as "Unmanaged" and the
        // request carries an empty id for it.
        l.monitorLayoutId = "@@@UNMANAGED@@@";
        for (int i = 0; i < rows; ++i) {
            CxLayoutEntry e;
            e.isResource = 1;
            e.label = "desk" + std::to_string(i);
            e.name = "192.0.2." + std::to_string(i);
            e.friendlyName = "Role" + std::to_string(i);
            e.isUsbDefault = true;
            e.isCommonPolicyDefault = i > 0; // two flagged: the last one stays selected
            e.width = 800;
            e.height = 600;
            l.entries.push_back(e);
        }
        return l;
    }
    // The rows' common-policy choices, top to bottom.
    static std::vector<QRadioButton*> rowButtons(QWidget* form)
    {
        // Hidden buttons are left out, and the rest are sorted by height on the window, because
        // findChildren does not promise the order in which they are seen.
        std::vector<QRadioButton*> buttons;
        for (QRadioButton* button : form->findChildren<QRadioButton*>())
            if (!button->isHidden())
                buttons.push_back(button);
        std::sort(buttons.begin(), buttons.end(), [](QRadioButton* a, QRadioButton* b) { return a->y() < b->y(); });
        return buttons;
    }
};

TEST_F(SaveLayoutWindow, an_unchanged_unmanaged_layout_goes_with_an_empty_id_and_one_common_policy_row)
{
    serve("");
    MorvikSaveLayoutDialog dialog(&bar(), "Lab");
    dialog.Populate({"@@@UNMANAGED@@@", "L1", "L2"}, layout(3));
    // Becomes null when the window is deleted, which the test uses to see that Exec has cleaned
    // up.
    QPointer<SaveLayoutDialog> form = UiTest::TopLevel<SaveLayoutDialog>();
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(form->windowTitle(), "Lab - Save Layout");
    EXPECT_EQ(form->comboBox_MLO_Value->itemText(0), "Unmanaged");
    EXPECT_EQ(form->comboBox_MLO_Value->currentText(), "Unmanaged");
    EXPECT_EQ(form->height(), 205);
    EXPECT_EQ(form->pushButton_Ok->y(), 170);
    EXPECT_EQ(form->pushButton_Cancel->y(), 170);
    const std::vector<QRadioButton*> radios = rowButtons(form);
    ASSERT_EQ(radios.size(), 3u);
    // Rows 1 and 2 are both flagged, and since only one may be chosen, the later one keeps the
    // choice.
    EXPECT_TRUE(radios[2]->isChecked());
    EXPECT_FALSE(radios[1]->isChecked());
    // Counts the labels that carry a picture. The rows are flagged as USB default, yet none may
    // show a checkmark.
    int checkmarks = 0;
    for (QLabel* label : form->findChildren<QLabel*>())
        checkmarks += !label->pixmap(Qt::ReturnByValue).isNull();
    EXPECT_EQ(checkmarks, 0) << "no session may use USB";
    // Set up before Exec, which does not return until the window has been closed.
    UiTest::WhenShown ok([&](QWidget* w) {
        if (w != form.data())
            return false;
        QTest::mouseClick(form->pushButton_Ok, Qt::LeftButton);
        return true;
    });
    dialog.Exec();
    // The deletion may only happen in a later turn of the event loop, so the test waits for it.
    EXPECT_TRUE(UiTest::WaitFor([&] { return form.isNull(); })) << "closed and deleted";
    const std::string body = GatewayTest::RequestBody(*service, "RequestSaveLayoutInformation");
    // Both spellings are the same empty element in XML, and either is accepted.
    EXPECT_TRUE(body.find("<tarnixapi:MonitorLayoutID></tarnixapi:MonitorLayoutID>") != std::string::npos
                || body.find("<tarnixapi:MonitorLayoutID/>") != std::string::npos)
        << body;
    // Three rows go out, but only the selected one may carry the flag.
    EXPECT_EQ(GatewayTest::Count(body, "<tarnixapi:IsCommonPolicyDefault>true"), 1);
}

// Return in the layout id box, as the window system delivers it: the box
// takes its text as chosen again (which asks for administrative credentials,
// here refused), then the window's default button, Ok, sends the layout and
// closes the window from inside that key's handling.
TEST_F(SaveLayoutWindow, return_in_the_layout_id_box_sends_and_closes_it)
{
    serve("");
    MorvikSaveLayoutDialog dialog(&bar(), "Lab");
    dialog.Populate({"@@@UNMANAGED@@@", "L1"}, layout(2));
    QPointer<SaveLayoutDialog> form = UiTest::TopLevel<SaveLayoutDialog>();
    ASSERT_FALSE(form.isNull());
    // With no prompts given, the request for administrator credentials is cancelled.
    Answers answers("", "", {});
    bool pressed = false;
    UiTest::WhenShown press([&](QWidget* w) {
        // Until the window is exposed there may be no native window to send the key to; returning
        // false leaves the driver waiting.
        if (w != form.data() || !form->windowHandle() || !QTest::qWaitForWindowExposed(form))
            return false;
        form->comboBox_MLO_Value->setFocus();
        // The key press can close and delete the window, so the release is sent only if this
        // pointer is still set.
        QPointer<QWindow> window = form->windowHandle();
        QTest::keyPress(window, Qt::Key_Return);
        if (window)
            QTest::keyRelease(window, Qt::Key_Return);
        pressed = true;
        return true;
    });
    dialog.Exec();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(UiTest::WaitFor([&] { return form.isNull(); })) << "closed and deleted";
    // Proves that Return did choose the box's text again before the layout was sent.
    EXPECT_EQ(answers.promptedUsers.size(), 1u);
    const std::string body = GatewayTest::RequestBody(*service, "RequestSaveLayoutInformation");
    EXPECT_TRUE(body.find("<tarnixapi:MonitorLayoutID></tarnixapi:MonitorLayoutID>") != std::string::npos
                || body.find("<tarnixapi:MonitorLayoutID/>") != std::string::npos)
        << body;
}

TEST_F(SaveLayoutWindow, shows_its_texts_whole_with_the_fonts_at_hand)
{
    MorvikSaveLayoutDialog dialog(&bar(), "Lab");
    dialog.Populate({"@@@UNMANAGED@@@", "L1"}, layout(3));
    SaveLayoutDialog* form = UiTest::TopLevel<SaveLayoutDialog>();
    ASSERT_NE(form, nullptr);
    // Shown directly rather than through Exec, which would block until someone closed the window.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_TRUE(TestSupport::showsWholeTexts(form));
    form->hide();
}

TEST_F(SaveLayoutWindow, another_id_needs_administrator_credentials)
{
    // Both passwords are valid, but only admin has administrator rights, so bob's failure is due
    // to the missing rights.
    serve("user admin password=pw admin\nuser bob password=pw\n");
    struct Case
    {
        std::vector<std::string> prompts;
        // The text the layout id box has to show after both changes.
        const char* kept;
        int errors;
        size_t prompts2; // prompts after the second change
    };
    // A cancelled prompt is asked again at the next change; an answered one is not.
    for (const Case& c : {Case{{"admin/pw"}, "L2", 0, 1}, Case{{"bob/pw"}, "Unmanaged", 2, 1},
                          Case{{}, "Unmanaged", 0, 2}}) {
        // A new dialog for each case, so that credentials accepted in one do not carry over to the
        // next.
        MorvikSaveLayoutDialog dialog(&bar(), "Lab");
        dialog.Populate({"@@@UNMANAGED@@@", "L1", "L2"}, layout(1));
        SaveLayoutDialog* form = UiTest::TopLevel<SaveLayoutDialog>();
        ASSERT_NE(form, nullptr);
        QComboBox* box = form->comboBox_MLO_Value;
        Answers answers("", "", c.prompts);
        // Merely moving over another id already asks for credentials, before anything is chosen.
        emit box->textHighlighted("L1");
        EXPECT_EQ(answers.promptedUsers.size(), 1u);
        // Emitting the signal does not move the box by itself, so "L2" in the first case has been
        // set by the dialog after it accepted the administrator; in the other two it goes back to
        // "Unmanaged".
        emit box->textActivated("L2");
        EXPECT_EQ(answers.promptedUsers.size(), c.prompts2);
        EXPECT_EQ(box->currentText().toStdString(), c.kept);
        // bob's rejected account brings an error at each of the two changes, although he is
        // prompted only once; a cancelled prompt brings none.
        EXPECT_EQ(static_cast<int>(answers.errors.size()), c.errors);
        if (c.errors) {
            EXPECT_EQ(answers.errors[0], "Lab - Error | Unable to vaidate your administrator account.  Verify that you "
                                         "have typed the\ncorrect User name and Domain name (DOMAIN\\USER or "
                                         "USER@DOMAIN)");
        }
    }
}

} // namespace
