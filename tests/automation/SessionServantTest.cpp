// The session, virtual display and control panel servants in process, over Ice
// on loopback: a real UI director (embedded) with real sessions against the
// loopback test sender, and a controlling program of its own that serves the
// event handlers on two threads and records what it is told.

#include "VrxMainUI.h"
#include "AutomationControls.h"
#include "DirectorFixture.h"
#include "EventConversions.h"
#include "Globals.h"
#include "IReceiverSession.h"
#include "IceTralvicApp.h"
#include "IceTralvicControlPanel.h"
#include "IdleApplication.h"
#include "LogCapture.h"
#include "IceTralvicSession.h"
#include "TestCommunicator.h"
#include "TestController.h"
#include "XvfbGuard.h"

#include <Ice/Communicator.h>
#include <Ice/LocalException.h>
#include <Ice/ObjectAdapter.h>

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <exception>
#include <thread>

namespace {

using AutomationTest::EventLog;
using DirectorTest::accountScript;
using AutomationTest::PromptAnswers;
using Receiver::Globals;
using Receiver::IReceiverSession;
using TestPeer::SenderScript;
using TestSupport::Transport;
using namespace std::chrono_literals;

// Runs call on a thread of its own while this (GUI) thread handles events, as the
// servants hand their work to the GUI thread; rethrows what call threw.
template <class Call>
void callPumping(const Call& call)
{
    // The exception crosses threads in a plain variable: the caller writes it before it stores
    // done, and this thread reads it only after join(), so it needs no lock of its own.
    std::exception_ptr error;
    std::atomic<bool> done{false};
    std::thread caller([&] {
        try {
            // An exception that left the thread's function would end the whole process. Kept as an
            // exception_ptr it also keeps its type, so EXPECT_THROW around callPumping can still
            // ask for, say, IIcePendingException.
            call();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    });
    // The 60 s limit only records the failure. The second wait goes on pumping, because the lambda
    // refers to locals of this function and the call may need the GUI thread to end: returning
    // would leave a running thread behind, and joining without handling events could block for
    // good.
    EXPECT_TRUE(DirectorTest::pumpUntil([&] { return done.load(); }, 60s)) << "the call never ended";
    DirectorTest::pumpUntil([&] { return done.load(); }, 24h);
    caller.join();
    if (error)
        std::rethrow_exception(error);
}

// Events without the lines the test added itself.
std::vector<std::string> without(const std::vector<std::string>& lines, const std::string& marker)
{
    // Drops each line equal to marker and keeps the order of the rest, so an exact list can be
    // compared although the marker's place among the events is not fixed.
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (line != marker)
            kept.push_back(line);
    return kept;
}

// A line that is missing gives lines.size(). In a test such as indexOf(a) < indexOf(b) a missing a
// therefore fails, but a missing b passes; the callers have to make sure of b by other means.
std::size_t indexOf(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// The automation adapter of an embedded receiver (one dispatch thread, as the
// automation communicator has), a director in embedded mode, and the controlling
// program with its handler.
class AutomationServants : public DirectorTest::DirectorFixture
{
protected:
    AutomationServants()
    {
        // The director comes first, because the servants made later take a reference to it. The
        // adapter answers calls only once it is activated.
        makeDirector(0, Mode::Embedded);
        m_adapter = m_automation.get()->createObjectAdapterWithEndpoints("Automation", m_automation.loopbackEndpoints());
        m_adapter->activate();
        m_answers->user = "someone";
        m_answers->password = "secret-pw";
    }

    ~AutomationServants() override
    {
        // A test that leaves early through a failed ASSERT may still be holding the prompt
        // answers. They are released first, so that no waiting prompt keeps the adapter from being
        // destroyed.
        m_answers->release();
        // The servants go before the director, as in the receiver; their way out
        // passes through the GUI thread.
        callPumping([this] { m_adapter->destroy(); });
    }

    // A session servant made as CreateReceiverSession makes it (on this, the GUI
    // thread), reached through the controlling program's communicator.
    ZyrTralvic::IIceSessionPrx newSession()
    {
        // addWithUUID gives each servant an identity of its own, so several can live in the one
        // adapter. uncheckedCast makes no remote call and can therefore run here on the GUI thread
        // without pumping.
        const Ice::ObjectPrx local =
            m_adapter->addWithUUID(new ZyrTralvic::IceTralvicSession(m_adapter, *m_director));
        return ZyrTralvic::IIceSessionPrx::uncheckedCast(remote(local));
    }

    ZyrTralvic::IIceControlPanelPrx newControlPanel()
    {
        const Ice::ObjectPrx local = m_adapter->addWithUUID(new ZyrTralvic::IceTralvicControlPanel(*m_director));
        return ZyrTralvic::IIceControlPanelPrx::uncheckedCast(remote(local));
    }

    // A proxy belongs to the communicator that made it. Going through its string form gives one
    // that belongs to the controlling program, so calls on it travel over TCP as they would from
    // another process.
    Ice::ObjectPrx remote(const Ice::ObjectPrx& local)
    {
        return m_controller.communicator()->stringToProxy(m_automation.get()->proxyToString(local));
    }

    // The newest receiver session of the director.
    IReceiverSession& lastSession() { return *m_director->getSessions().back(); }

    // A handler of the controlling program that records into m_events.
    ZyrTralvic::IIceSessionEventsPrx handler() { return m_controller.sessionEvents(m_events, m_answers); }

    // Connects session to sender with the handler answering prompts, and waits for
    // the outcome and the end of the connect thread.
    void connect(const ZyrTralvic::IIceSessionPrx& session, TestPeer::TestSender& sender,
                 const std::string& outcome = "OnConnected")
    {
        callPumping([&] { session->Connect("127.0.0.1", sender.port()); });
        awaitOutcome(outcome);
    }
    // Waits for the event and also for the end of connecting, since a Connect to another host
    // during an attempt is refused as pending. Events are counted since the last clear(), so a
    // test that connects twice must clear m_events in between, or the old outcome ends the wait at
    // once. It looks at the newest session only.
    void awaitOutcome(const std::string& outcome)
    {
        EXPECT_TRUE(DirectorTest::pumpUntil(
            [&] { return m_events.count(outcome) > 0 && !lastSession().isConnecting(); }, 20s))
            << ::testing::PrintToString(m_events.lines());
    }

    TestSupport::TestCommunicator m_automation{Transport::Tcp};
    Ice::ObjectAdapterPtr m_adapter;
    AutomationTest::TestController m_controller{Transport::Tcp};
    EventLog m_events;
    // Shared with the handlers, which look at it when a prompt comes: a test can change the
    // answers after the handler has been installed.
    std::shared_ptr<PromptAnswers> m_answers = std::make_shared<PromptAnswers>();
};

// ---- Handler and flags ----

TEST_F(AutomationServants, handler_is_installed_replaced_and_removed_and_marks_the_session)
{
    const ZyrTralvic::IIceSessionPrx session = newSession();
    IReceiverSession& receiverSession = lastSession();
    bool flag = true;
    session->IsEventHandlerInstalled(flag);
    EXPECT_FALSE(flag);
    session->IsConnected(flag);
    EXPECT_FALSE(flag);

    // Both calls fail without side effects: a null handler is not taken as a removal, and removing
    // needs a handler to be there. The check on the receiver session shows that neither left
    // anything installed.
    EXPECT_THROW(session->AddEventHandler(nullptr), ZyrTralvic::IIceInvalidArgumentException);
    EXPECT_THROW(session->RemoveEventHandler(), ZyrTralvic::IIceFailedException);
    EXPECT_FALSE(receiverSession.isEventHandlerInstalled());

    EventLog first;
    session->AddEventHandler(m_controller.sessionEvents(first, m_answers));
    session->AddEventHandler(handler()); // replaces the first
    session->IsEventHandlerInstalled(flag);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(receiverSession.isEventHandlerInstalled());
    // The log is read straight after fire() with no wait, so this also requires that the signal
    // returns only when the handler has served the event.
    receiverSession.m_connectingSignal.fire();
    EXPECT_EQ(m_events.lines(), std::vector<std::string>{"OnConnecting"});
    EXPECT_TRUE(first.lines().empty());

    EXPECT_TRUE(receiverSession.isShowAuthenticationDialogs());
    session->HideAuthenticationDialogs();
    EXPECT_FALSE(receiverSession.isShowAuthenticationDialogs());
    // A one-way call returns once it is sent, before the servant has run, so the flag has to be
    // waited for. The two-way HideAuthenticationDialogs above can be checked at once.
    session->ice_oneway()->ShowAuthenticationDialogs(); // may go one-way
    EXPECT_TRUE(DirectorTest::pumpUntil([&] { return receiverSession.isShowAuthenticationDialogs(); }));

    session->RemoveEventHandler();
    EXPECT_FALSE(receiverSession.isEventHandlerInstalled());
    EXPECT_THROW(session->RemoveEventHandler(), ZyrTralvic::IIceFailedException);
    receiverSession.m_connectingSignal.fire();
    // The one line is the OnConnecting from the first fire; a second would mean that the removed
    // handler was still being told.
    EXPECT_EQ(m_events.lines().size(), 1u); // nobody to tell
}

// ---- Forwarding ----

struct ForwardCase
{
    // name becomes the end of the test's name, so it must be unique and hold only letters, digits
    // and underscores. received is the recorded line: the handler method, followed by its
    // arguments if it has some, as in "OnDisconnect 4".
    const char* name;
    std::function<void(IReceiverSession&)> raise;
    const char* received;
};

// googletest finds this by argument-dependent lookup and prints the case's name in failures;
// without it the struct would appear as raw bytes.
void PrintTo(const ForwardCase& c, std::ostream* out)
{
    *out << c.name;
}

class Forwarding : public AutomationServants, public ::testing::WithParamInterface<ForwardCase>
{
};

TEST_P(Forwarding, sends_the_event_with_its_argument_from_the_raising_thread)
{
    const ZyrTralvic::IIceSessionPrx session = newSession();
    session->AddEventHandler(handler());
    IReceiverSession& receiverSession = lastSession();
    // Session events come from worker threads as well as the GUI thread.
    std::thread([&] { GetParam().raise(receiverSession); }).join();
    // The GUI thread was blocked in join() while the event went out, so this passes only if
    // forwarding needs nothing from the GUI thread. Comparing the whole list also catches an event
    // that is sent twice.
    EXPECT_EQ(m_events.lines(), std::vector<std::string>{GetParam().received});
    EXPECT_FALSE(m_log.contains("Unexpected exception")) << m_log.text();
}

// Takes the style as a number, so the table can show the same number in the line it expects: style
// 2 gives "OnPromptPamResponse 2 Token:".
Receiver::PamMessage pamMessage(int style)
{
    return Receiver::PamMessage{static_cast<Receiver::PamMessageStyle>(style), "Token:"};
}

// Several signals share one handler method and differ only in the number: a failed DNS lookup
// arrives as OnConnectFailed 6, a timeout as OnConnectFailed 7. A connection error in the health
// signals is told as OnDisconnect 4, not as a health event. Reason 7 lies outside the known range
// and arrives as 0.
INSTANTIATE_TEST_SUITE_P(
    EverySignal, Forwarding,
    ::testing::Values(
        ForwardCase{"connecting", [](IReceiverSession& s) { s.m_connectingSignal.fire(); }, "OnConnecting"},
        ForwardCase{"connected", [](IReceiverSession& s) { s.m_connectedSignal.fire(); }, "OnConnected"},
        ForwardCase{"unable", [](IReceiverSession& s) { s.m_unableToConnectSignal.fire(); }, "OnConnectFailed 0"},
        ForwardCase{"not_authenticated", [](IReceiverSession& s) { s.m_notAuthenticatedSignal.fire(); },
                    "OnConnectFailed 1"},
        ForwardCase{"not_authorized", [](IReceiverSession& s) { s.m_notAuthorizedSignal.fire(); },
                    "OnConnectFailed 3"},
        ForwardCase{"console", [](IReceiverSession& s) { s.m_consoleEnabledSignal.fire(); }, "OnConnectFailed 5"},
        ForwardCase{"dns", [](IReceiverSession& s) { s.m_dnsLookupFailedSignal.fire(); }, "OnConnectFailed 6"},
        ForwardCase{"timeout", [](IReceiverSession& s) { s.m_connectTimeoutSignal.fire(); }, "OnConnectFailed 7"},
        ForwardCase{"authenticating", [](IReceiverSession& s) { s.m_authenticatingSignal.fire(); },
                    "OnAuthenticating"},
        ForwardCase{"authenticated", [](IReceiverSession& s) { s.m_authenticatedSignal.fire(); }, "OnAuthenticated"},
        ForwardCase{"authorizing", [](IReceiverSession& s) { s.m_authorizingSignal.fire(); }, "OnAuthorizing"},
        ForwardCase{"authorized", [](IReceiverSession& s) { s.m_authorizedSignal.fire(); }, "OnAuthorized"},
        ForwardCase{"health_ok", [](IReceiverSession& s) { s.m_connectionOkSignal.fire(); }, "OnConnectionOk"},
        ForwardCase{"health_warning", [](IReceiverSession& s) { s.m_connectionWarningSignal.fire(); },
                    "OnConnectionWarning"},
        ForwardCase{"health_error", [](IReceiverSession& s) { s.m_connectionErrorSignal.fire(); }, "OnDisconnect 4"},
        ForwardCase{"disconnect_by_client", [](IReceiverSession& s) { s.m_disconnectedSignal.fire(DisconnectByClient); },
                    "OnDisconnect 1"},
        ForwardCase{"disconnect_by_receiver",
                    [](IReceiverSession& s) { s.m_disconnectedSignal.fire(DisconnectByReceiver); }, "OnDisconnect 3"},
        ForwardCase{"disconnect_after_error",
                    [](IReceiverSession& s) { s.m_disconnectedSignal.fire(DisconnectConnectionError); },
                    "OnDisconnect 5"},
        ForwardCase{"disconnect_reason_out_of_range",
                    [](IReceiverSession& s) { s.m_disconnectedSignal.fire(static_cast<EmbeddedDisconnectReason>(7)); },
                    "OnDisconnect 0"},
        ForwardCase{"pam_error_message",
                    [](IReceiverSession& s) {
                        // The signal needs somewhere to put the answer, but only the forwarded
                        // line is checked here; the answers themselves are checked in the next
                        // test.
                        std::string response;
                        s.m_getPamResponseSignal.fire(pamMessage(2), &response);
                    },
                    "OnPromptPamResponse 2 Token:"}),
    [](const ::testing::TestParamInfo<ForwardCase>& info) { return std::string(info.param.name); });

TEST_F(AutomationServants, prompt_answers_reach_the_asker_only_when_the_handler_replied)
{
    const ZyrTralvic::IIceSessionPrx session = newSession();
    IReceiverSession& receiverSession = lastSession();
    m_answers->pamResponse = "123456";

    // No handler: the asker's values stay.
    bool ok = false;
    // The starting values differ from what the handler will answer, so a value overwritten without
    // an answer shows up in the comparison.
    std::string user = "before";
    std::string password = "kept";
    std::string response = "unchanged";
    receiverSession.m_getUsernamePasswordSignal.fire(&ok, &user, &password);
    receiverSession.m_getPamResponseSignal.fire(pamMessage(0), &response);
    EXPECT_EQ(std::make_tuple(ok, user, password, response),
              std::make_tuple(false, std::string("before"), std::string("kept"), std::string("unchanged")));

    session->AddEventHandler(handler());
    // Fired from a worker thread, as a connecting session may do. The variables are shared with it
    // without a lock, which works because join() comes before they are read.
    std::thread([&] {
        receiverSession.m_getUsernamePasswordSignal.fire(&ok, &user, &password);
        receiverSession.m_getPamResponseSignal.fire(pamMessage(0), &response);
    }).join();
    EXPECT_EQ(std::make_tuple(ok, user, password, response),
              std::make_tuple(true, std::string("someone"), std::string("secret-pw"), std::string("123456")));

    // The controlling program says no: the answer travels as given.
    m_answers->ok = false;
    // With ok false the user and password are still handed over: the empty strings replace
    // "someone" and "secret-pw" from the round before. Had the refusal merely been ignored, the
    // old values and ok == true would remain.
    m_answers->user.clear();
    m_answers->password.clear();
    receiverSession.m_getUsernamePasswordSignal.fire(&ok, &user, &password);
    EXPECT_EQ(std::make_tuple(ok, user, password), std::make_tuple(false, std::string(), std::string()));
}

TEST_F(AutomationServants, a_vanished_controlling_program_is_dropped_at_once_without_a_log_line)
{
    const ZyrTralvic::IIceSessionPrx session = newSession();
    session->AddEventHandler(handler());
    IReceiverSession& receiverSession = lastSession();
    m_controller.disappear();

    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    std::string user = "before";
    std::string password = "kept";
    std::string response = "unchanged";
    // Plain events and both kinds of prompt go to the vanished program one after the other. The
    // limit of 10 s covers all five together, so a long wait for each would add up and fail, and
    // the prompts must leave the asker's values as they were.
    std::thread([&] {
        receiverSession.m_connectingSignal.fire();
        receiverSession.m_connectionWarningSignal.fire();
        receiverSession.m_disconnectedSignal.fire(DisconnectBySender);
        receiverSession.m_getUsernamePasswordSignal.fire(&ok, &user, &password);
        receiverSession.m_getPamResponseSignal.fire(pamMessage(0), &response);
    }).join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(std::make_tuple(ok, user, password, response),
              std::make_tuple(false, std::string("before"), std::string("kept"), std::string("unchanged")));
    // Looks for the servant's name, so a log line that carries it fails the test whatever else it
    // says.
    EXPECT_FALSE(m_log.contains("IceTralvicSession")) << m_log.text();
}

TEST(EventConversions, reasons_and_styles_keep_their_numbers_and_other_reasons_are_zero)
{
    // The numbers go out to controlling programs, so 0 to 5 must come through unchanged. 6 and 7
    // are the first values beyond them and fall back to 0.
    for (int reason = 0; reason <= 5; ++reason)
        EXPECT_EQ(ZyrTralvic::DisconnectReasons::convert(static_cast<EmbeddedDisconnectReason>(reason)), reason);
    EXPECT_EQ(ZyrTralvic::DisconnectReasons::convert(static_cast<EmbeddedDisconnectReason>(6)), 0);
    EXPECT_EQ(ZyrTralvic::DisconnectReasons::convert(static_cast<EmbeddedDisconnectReason>(7)), 0);
    // A style outside 0 to 3 cannot reach the receiver: Ice refuses it on the wire.
    for (int style = 0; style <= 3; ++style)
        EXPECT_EQ(ZyrTralvic::ToIIcePamMessageStyle::convert(static_cast<Receiver::PamMessageStyle>(style)), style);
}

// ---- Connect, Disconnect, Destroy ----

// The director connects to the host alone for the default port 42966, else to
// host, ":" and the port; nothing is checked. The control panel shows the text.
TEST_F(AutomationServants, connect_names_the_port_unless_it_is_the_default_and_checks_nothing)
{
    struct Case
    {
        const char* host;
        int port;
        const char* text;
    };
    // Only an exact 42966 leaves the port out. The port is otherwise appended even when it makes
    // no sense: -1 gives "sender.invalid:-1", and a host that already names a port gets a second
    // one, "sender.invalid:1:70000". Connect must return normally for all of these, as callPumping
    // would rethrow a refusal and fail the test.
    for (const Case& c : {Case{"sender.invalid", 42966, "sender.invalid"},
                          Case{"sender.invalid", 42967, "sender.invalid:42967"},
                          Case{"sender.invalid", -1, "sender.invalid:-1"}, Case{"", 5000, ":5000"},
                          Case{"sender.invalid:1", 70000, "sender.invalid:1:70000"}}) {
        // A new session for each case, so lastSession() is the one being connected and no earlier
        // attempt can make Connect answer that it is pending.
        const ZyrTralvic::IIceSessionPrx session = newSession();
        IReceiverSession& receiverSession = lastSession();
        callPumping([&] { session->Connect(c.host, c.port); });
        const std::string shown = std::string("Connecting to ") + c.text;
        EXPECT_TRUE(DirectorTest::pumpUntil([&] { return DirectorTest::has(statusTexts(), shown); }))
            << c.host << " " << c.port << ": " << ::testing::PrintToString(statusTexts());
        // No sender answers there: the attempt ends before the next one starts.
        EXPECT_TRUE(DirectorTest::pumpUntil([&] { return !receiverSession.isConnecting(); }, 60s)) << c.text;
    }
}

TEST_F(AutomationServants, connect_reports_each_step_and_the_handler_answers_the_credential_prompt)
{
    REQUIRE_X_DISPLAY();
    TestPeer::TestSender& sender = startSender(accountScript());
    const ZyrTralvic::IIceSessionPrx session = newSession();
    session->AddEventHandler(handler());
    session->HideAuthenticationDialogs();

    // The marker is added on the calling thread as soon as Connect returns, which places the
    // return among the events that the handler's threads record.
    callPumping([&] {
        session->Connect("127.0.0.1", sender.port());
        m_events.add("Connect returned");
    });
    awaitOutcome("OnConnected");
    const std::vector<std::string> lines = m_events.lines();
    EXPECT_LT(indexOf(lines, "OnConnecting"), indexOf(lines, "Connect returned"));
    // Connect returns while the attempt goes on, so the marker may stand anywhere after
    // OnConnecting. It is taken out here, and the events alone must match in full and in order.
    EXPECT_EQ(without(lines, "Connect returned"),
              (std::vector<std::string>{"OnConnecting", "OnAuthenticating", "OnPromptUsernamePassword",
                                        "OnAuthenticated", "OnAuthorizing", "OnAuthorized", "OnConnected"}));
    bool connected = false;
    session->IsConnected(connected);
    EXPECT_TRUE(connected);

    // Connecting again to the same sender changes nothing and says nothing.
    m_events.clear();
    callPumping([&] { session->Connect("127.0.0.1", sender.port()); });
    // A condition that is never true just handles events for 300 ms, giving an unwanted event time
    // to arrive before the log is found empty.
    DirectorTest::pumpUntil([] { return false; }, 300ms);
    EXPECT_TRUE(m_events.lines().empty()) << ::testing::PrintToString(m_events.lines());

    callPumping([&] { session->Disconnect(); });
    EXPECT_EQ(m_events.lines(), std::vector<std::string>{"OnDisconnect 1"}); // told before Disconnect returned
    session->IsConnected(connected);
    EXPECT_FALSE(connected);
    // Disconnect on an unconnected session is no error: an exception would come out of
    // callPumping, and a second event would raise the count to 2.
    callPumping([&] { session->Disconnect(); }); // not connected: nothing happens
    EXPECT_EQ(m_events.lines().size(), 1u);
}

TEST_F(AutomationServants, the_handler_answers_a_pam_conversation_message_by_message)
{
    REQUIRE_X_DISPLAY();
    SenderScript script;
    // The sender offers PAM alone, with one round of two prompts and the answers it expects to
    // them. In the recorded lines the prompt with echo appears as style 1 and the one without as
    // style 0.
    script.methods = {SecurityNS::PamLogon};
    script.pamConversation = {{{{Receiver::PamMessagePromptEchoOn, "login:"},
                                {Receiver::PamMessagePromptEchoOff, "Password:"}},
                               {"someone", "pam-pw-4"}}};
    TestPeer::TestSender& sender = startSender(script);
    // The answers are looked up by prompt text, so each prompt must arrive with its own wording
    // for the logon to succeed.
    m_answers->pamResponses = {{"login:", "someone"}, {"Password:", "pam-pw-4"}};
    const ZyrTralvic::IIceSessionPrx session = newSession();
    session->AddEventHandler(handler());
    session->HideAuthenticationDialogs();
    connect(session, sender);
    const std::vector<std::string> lines = m_events.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "OnPromptPamResponse 1 login:"), 1) << ::testing::PrintToString(lines);
    // connect() has already waited for OnConnected, so its index is a real one. A missing password
    // prompt would get the index lines.size() and fail the second comparison, a missing login
    // prompt the first.
    EXPECT_LT(indexOf(lines, "OnPromptPamResponse 1 login:"), indexOf(lines, "OnPromptPamResponse 0 Password:"));
    EXPECT_LT(indexOf(lines, "OnPromptPamResponse 0 Password:"), indexOf(lines, "OnConnected"));
}

TEST_F(AutomationServants, connect_while_connecting_is_pending_and_another_host_ends_the_connection_first)
{
    REQUIRE_X_DISPLAY();
    TestPeer::TestSender& first = startSender(accountScript());
    TestPeer::TestSender& second = startSender();
    const ZyrTralvic::IIceSessionPrx session = newSession();
    session->AddEventHandler(handler());
    session->HideAuthenticationDialogs();

    // The controlling program's user takes a while over the credentials.
    m_answers->hold();
    // Connect returns although the prompt is being held, so the attempt stays unfinished for as
    // long as the test wants. Waiting for the prompt event makes sure it has got that far before
    // the second Connect is tried.
    callPumping([&] { session->Connect("127.0.0.1", first.port()); });
    ASSERT_TRUE(DirectorTest::pumpUntil([&] { return m_events.count("OnPromptUsernamePassword") > 0; }, 20s));
    EXPECT_THROW(callPumping([&] { session->Connect("127.0.0.1", second.port()); }),
                 ZyrTralvic::IIcePendingException);
    // The refused Connect must not have disturbed the first attempt: once the answers are
    // released, it still ends in OnConnected.
    m_answers->release();
    awaitOutcome("OnConnected");

    // Without the clear, the OnConnected of the first sender would satisfy the wait in connect()
    // straight away.
    m_events.clear();
    connect(session, second);
    const std::vector<std::string> lines = m_events.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "OnDisconnect 3");
    EXPECT_EQ(lines.at(1), "OnConnecting");
}

TEST_F(AutomationServants, refused_or_cancelled_credentials_end_the_connect_with_their_reason)
{
    REQUIRE_X_DISPLAY();
    TestPeer::TestSender& sender = startSender(accountScript());
    const ZyrTralvic::IIceSessionPrx session = newSession();
    session->AddEventHandler(handler());
    session->HideAuthenticationDialogs();

    // A cancelled prompt ends as failure 3, the number of the not-authorized signal, while a wrong
    // password ends as 1, that of the not-authenticated signal. The same session is used for both,
    // so a failed attempt must leave it able to connect again.
    m_answers->ok = false; // the user cancelled the controlling program's dialog
    connect(session, sender, "OnConnectFailed 3");
    EXPECT_FALSE(lastSession().isConnected());

    m_events.clear();
    m_answers->ok = true;
    m_answers->password = "wrong";
    connect(session, sender, "OnConnectFailed 1");
    EXPECT_FALSE(lastSession().isConnected());
    EXPECT_EQ(m_events.count("OnConnected"), 0);
}

TEST_F(AutomationServants, destroy_ends_the_session_silently_and_its_virtual_display_outlives_it)
{
    REQUIRE_X_DISPLAY();
    TestPeer::TestSender& sender = startSender();
    const ZyrTralvic::IIceSessionPrx session = newSession();
    session->AddEventHandler(handler());
    connect(session, sender);
    ZyrTralvic::IIceVirtualDisplayPrx display;
    session->CreateVirtualDisplay(display);
    ASSERT_EQ(m_director->countAllSessions(), 1);
    // The receiver session is a QObject of this (the GUI) thread: whichever
    // servant lets it go last, on whatever Ice thread, it is deleted here.
    std::atomic<QThread*> deletedOn{nullptr};
    // destroyed is emitted from within the QObject's destructor, and a lambda connected without a
    // context object runs in the emitting thread, so currentThread() here is the thread that
    // deletes the session. The variable is atomic because that could be an Ice thread.
    QObject::connect(&lastSession(), &QObject::destroyed, [&] { deletedOn = QThread::currentThread(); });

    m_events.clear();
    callPumping([&] { session->Destroy(); });
    // The director lets go of the session on the GUI thread's time, hence the wait. The session
    // object itself lives on, since the display's servant still holds it.
    EXPECT_TRUE(DirectorTest::pumpUntil([&] { return m_director->countAllSessions() == 0; }));
    EXPECT_TRUE(m_events.lines().empty()) << ::testing::PrintToString(m_events.lines());
    bool connected = true;
    // The servant has left the adapter, so Ice itself answers that the object does not exist; no
    // code of the session runs for these calls.
    EXPECT_THROW(session->IsConnected(connected), Ice::ObjectNotExistException);
    EXPECT_THROW(session->Destroy(), Ice::ObjectNotExistException);

    // The display still holds the session, which is no longer connected.
    int width = 0;
    int height = 0;
    EXPECT_THROW(display->GetResolution(width, height), ZyrTralvic::IIcePendingException);
    callPumping([&] { display->Destroy(); });
    // The display's servant goes after its answer, and with it the session, deleted on
    // this (the GUI) thread; the next call on the connection is served after that.
    EXPECT_THROW(callPumping([&] { display->Destroy(); }), Ice::ObjectNotExistException);
    // The second Destroy only shows that the servant is gone. The deletion may still be waiting in
    // this thread's event queue, so events are handled until it has happened.
    EXPECT_TRUE(DirectorTest::pumpUntil([&] { return deletedOn.load() != nullptr; })) << "the session was not deleted";
    EXPECT_EQ(deletedOn.load(), QThread::currentThread());
}

// ---- Virtual display ----

TEST_F(AutomationServants, virtual_display_reads_and_sets_the_senders_size_only_while_connected)
{
    REQUIRE_X_DISPLAY();
    set("IsMatchReceiverPhysicalDisplaysEnabled", "0");
    TestPeer::TestSender& sender = startSender();
    const ZyrTralvic::IIceSessionPrx session = newSession();
    session->AddEventHandler(handler());
    ZyrTralvic::IIceVirtualDisplayPrx display;
    ZyrTralvic::IIceVirtualDisplayPrx other;
    // Both displays are made before there is a connection and are used after it: they go with the
    // session, not with one connection, and each has its own identity.
    session->CreateVirtualDisplay(display);
    session->CreateVirtualDisplay(other);
    EXPECT_NE(display->ice_getIdentity(), other->ice_getIdentity());

    int width = 0;
    int height = 0;
    EXPECT_THROW(display->GetResolution(width, height), ZyrTralvic::IIcePendingException);
    EXPECT_THROW(display->SetResolution(800, 600), ZyrTralvic::IIcePendingException);
    // The refusal comes from the receiver itself; the sender was never asked to change its size.
    EXPECT_EQ(sender.log().count("Display.setDisplayProperties"), 0u);

    connect(session, sender);
    // The size is read through one display and set through the other, as both stand for the same
    // sender. It starts at 1024x768 and must read 1280x1024 after the change.
    other->GetResolution(width, height);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(1024, 768));
    display->SetResolution(1280, 1024);
    // An ASSERT, because the next line takes element 0 and would read past the end of an empty
    // list.
    ASSERT_EQ(sender.log().count("Display.setDisplayProperties"), 1u);
    EXPECT_EQ(sender.log().calls("Display.setDisplayProperties")[0].arguments, "1280x1024");
    display->GetResolution(width, height);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(1280, 1024));

    struct Refusal
    {
        TestPeer::ResolutionRefusal refusal;
        const char* expected;
    };
    for (const Refusal& r : {Refusal{TestPeer::ResolutionRefusal::NotAuthorized, "IIceNotAuthorizedException"},
                             Refusal{TestPeer::ResolutionRefusal::NotSupported, "IIceFailedException"}}) {
        sender.updateScript([&](SenderScript& script) { script.resolutionRefusal = r.refusal; });
        // The expected type is only known at run time, as text, so EXPECT_THROW cannot be used.
        // The base class is caught and ice_id() names the real type, for example
        // "::ZyrTralvic::IIceFailedException".
        try {
            display->SetResolution(640, 480);
            ADD_FAILURE() << r.expected << " expected";
        } catch (const ZyrTralvic::IIceException& e) {
            EXPECT_EQ(e.ice_id(), std::string("::ZyrTralvic::") + r.expected);
        }
    }

    // A sender that cannot be asked: no size made up.
    sender.updateScript([](SenderScript& script) { script.missingOperations.insert("getDisplayProperties"); });
    // Failed, not pending: the session is connected but the sender does not answer the question.
    // After the Disconnect below, the same call is pending again.
    EXPECT_THROW(other->GetResolution(width, height), ZyrTralvic::IIceFailedException);

    callPumping([&] { session->Disconnect(); });
    EXPECT_THROW(other->GetResolution(width, height), ZyrTralvic::IIcePendingException);
}

// ---- Control panel ----

TEST_F(AutomationServants, control_panels_show_and_hide_the_panel_and_switch_the_error_dialogs)
{
    REQUIRE_X_DISPLAY();
    // Both flags are global to the process, so they are kept here and put back at the end;
    // otherwise the tests that follow would run with this one's settings.
    const bool dialogsBefore = Globals::isShowGuiDialogs;
    const bool guiBefore = Globals::isGuiEnabled;
    const ZyrTralvic::IIceControlPanelPrx panel = newControlPanel();
    const ZyrTralvic::IIceControlPanelPrx other = newControlPanel();
    QWidget* window = m_director->controlPanel();
    ASSERT_NE(window, nullptr);

    // Show returns before the window has changed, as the work is left to the GUI thread, which is
    // this one; it gets done only while pumpUntil handles events.
    panel->Show();
    EXPECT_TRUE(DirectorTest::pumpUntil([&] { return window->isVisible() && Globals::isGuiEnabled; }));
    other->Hide(); // the other object acts on the same window
    EXPECT_TRUE(DirectorTest::pumpUntil([&] { return !window->isVisible() && !Globals::isGuiEnabled; }));

    // Back to back: both calls return before the window changes, and Hide wins.
    panel->Show();
    panel->Hide();
    // The window is already hidden before the two calls, so waiting for it to be hidden would pass
    // at once and prove nothing. Handling events for a fixed 200 ms lets both changes run, and
    // only then is the result looked at.
    DirectorTest::pumpUntil([] { return false; }, 200ms);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(Globals::isGuiEnabled);

    // Unlike Show and Hide, these act before the call returns, so the flag is read without
    // handling events.
    panel->ShowErrorDialogs();
    EXPECT_TRUE(Globals::isShowGuiDialogs);
    other->HideErrorDialogs();
    EXPECT_FALSE(Globals::isShowGuiDialogs);

    panel->Destroy();
    // Destroy takes away this one servant only. The window and the other control panel object
    // stay, which the call on other below shows.
    EXPECT_THROW(panel->Destroy(), Ice::ObjectNotExistException);
    EXPECT_THROW(panel->Show(), Ice::ObjectNotExistException);
    other->ShowErrorDialogs(); // still served
    EXPECT_TRUE(Globals::isShowGuiDialogs);
    // Ice refuses this in the caller, before anything is sent: an operation that declares
    // exceptions or returns values has no way to deliver them one-way.
    EXPECT_THROW(other->ice_oneway()->Show(), Ice::TwowayOnlyException);

    Globals::isShowGuiDialogs = dialogsBefore;
    Globals::isGuiEnabled = guiBefore;
}

// The application servant hands the panel to the automation adapter; an Ice
// failure there is a failure of the call, not the Ice exception itself.
TEST_F(AutomationServants, a_control_panel_the_adapter_refuses_fails_the_call)
{
    REQUIRE_X_DISPLAY();
    TestSupport::IdleApplication application;
    application.director = m_director.get();
    // An adapter with an empty name needs no configuration and no endpoints. Once it is destroyed,
    // adding a servant to it throws an Ice exception, which is the failure wanted here.
    const Ice::ObjectAdapterPtr gone = m_automation.get()->createObjectAdapter("");
    gone->destroy();
    // Servants are reference counted, and the handle owns this one, as it is never added to an
    // adapter. The call below is thus a plain C++ call with an empty Current.
    const IceUtil::Handle<ZyrTralvic::IceTralvicApp> app = new ZyrTralvic::IceTralvicApp(gone, application);
    // A static flag that outlives the test, so it is cleared again at the end.
    Receiver::AutomationControls::m_isAppConnected = true;
    TestSupport::LogCapture log(2);
    ZyrTralvic::IIceControlPanelPrx panel;
    // Were the Ice exception to get out of the servant, a remote caller would see only an unknown
    // local exception. The declared IIceFailedException is something it can catch, and the cause
    // is left in the log.
    EXPECT_THROW(app->CreateControlPanel(panel, Ice::Current()), ZyrTralvic::IIceFailedException);
    EXPECT_TRUE(log.contains("ERROR - IceTralvicApp::CreateControlPanel: Unhandled exception!")) << log.text();
    Receiver::AutomationControls::m_isAppConnected = false;
}

} // namespace
