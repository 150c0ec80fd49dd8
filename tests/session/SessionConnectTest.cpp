// The connect sequence against the loopback test sender: from a host text to a
// connected session that receives frames, each failure's report, the reconnect
// a sender asks for, and teardown while a connect or reconnect is in progress.

#include "SessionFixture.h"

#include "HangWatch.h"
#include "IceFacade.h"
#include "LogCapture.h"
#include "ReceiverSessionIce.h"
#include "SenderDeviceFactory.h"
#include "VirtualChannelSession.h"

#include <Ice/Ice.h>

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using SessionTest::startSender;
using TestPeer::SenderScript;

// What a credential prompt answers: result, user name, password.
using Prompt = std::function<void(bool&, std::string&, std::string&)>;

// A session driven through its public connect entry, with its reports recorded
// (the console report comes on the connect thread, hence the mutex). Its
// credential prompts are refused unless a test sets another prompt.
class ConnectingSession final
{
public:
    explicit ConnectingSession(Receiver::ReceiverSession* session = new Receiver::ReceiverSession(nullptr,
                                                                                                   "ReceiverSession"))
        : m_session(session)
    {
        using S = Receiver::IReceiverSession;
        Receiver::ReceiverSession* s = m_session.get();
        QObject::connect(s, &S::signalConnected, [this](S&) { note("connected"); });
        QObject::connect(s, &S::signalUnableToConnect, [this](S&) { note("unable to connect"); });
        QObject::connect(s, &S::signalNotAuthenticatedException, [this](S&) { note("not authenticated"); });
        QObject::connect(s, &S::signalNotAuthorizedException, [this](S&) { note("not authorized"); });
        QObject::connect(s, &S::signalAuthenticationCancelled, [this](S&) { note("cancelled"); });
        QObject::connect(s, &S::signalRaskConsoleEnabledException, [this](S&) { note("console"); });
        QObject::connect(s, &S::signalDnsLookupFailed, [this](S&) { note("dns"); });
        QObject::connect(s, &S::signalConnectTimeout, [this](S&) { note("timeout"); });
        QObject::connect(s, &S::signalDisconnected, [this](S&) { note("disconnected"); });
        QObject::connect(s, &S::signalReconnected, [this](S&) { note("reconnected"); });
        // As the UI director does: the sender's request, followed on the GUI thread.
        QObject::connect(s, &S::signalReconnect, [s](S&, const std::string& info) {
            QMetaObject::invokeMethod(s, [s, info] { s->reconnect(info); }, Qt::QueuedConnection);
        });
        QObject::connect(s, &S::signalGetUsernamePassword,
                         [this](S&, std::string, bool& result, std::string& user, std::string& password) {
                             m_prompt(result, user, password);
                         });
    }

    // The session goes first: its teardown still reports into this recorder.
    ~ConnectingSession() { m_session.reset(); }
    ConnectingSession(const ConnectingSession&) = delete;
    ConnectingSession& operator=(const ConnectingSession&) = delete;

    // Sets the prompt before any connect.
    void setPrompt(Prompt prompt) { m_prompt = std::move(prompt); }
    Receiver::ReceiverSession& operator*() { return *m_session; }
    Receiver::ReceiverSession* operator->() { return m_session.get(); }
    void destroy() { m_session.reset(); }

    // Starts a connect and runs the GUI loop until the connect thread has ended.
    void connect(const QString& text)
    {
        m_session->connectAsync(text);
        pumpUntil([&] { return !m_session->isConnecting(); });
    }

    static bool pumpUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        QCoreApplication::processEvents();
        return true;
    }

    std::vector<std::string> reports()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }

private:
    void note(const std::string& report)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.push_back(report);
    }

    Prompt m_prompt = [](bool& result, std::string&, std::string&) { result = false; };
    std::unique_ptr<Receiver::ReceiverSession> m_session;
    std::mutex m_mutex;
    std::vector<std::string> m_reports;
};

bool onGuiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// A credential prompt answered on the GUI thread, as the director's dialog is:
// the connect thread hands it over and waits. A GUI thread that never gets to it
// ends the wait after a minute as a cancel, so that a test fails rather than hangs.
struct GuiPrompt
{
    std::string user;
    std::string password;
    std::atomic<int> asked{0};
    std::atomic<bool> answeredOnGui{false};

    void operator()(bool& result, std::string& userOut, std::string& passwordOut)
    {
        ++asked;
        const auto shown = std::make_shared<std::atomic<bool>>(false);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [shown] { *shown = onGuiThread(); }, Qt::QueuedConnection);
        result = SessionTest::waitUntil([&] { return shown->load(); }, std::chrono::minutes(1));
        answeredOnGui = result;
        userOut = user;
        passwordOut = password;
    }
};

// A sender with one account: user "someone", password "secret".
SenderScript accountScript()
{
    SenderScript script;
    script.methods = {SecurityNS::UserDomainPassword};
    script.user = "someone";
    script.password = "secret";
    return script;
}

QString hostText(TestPeer::TestSender& sender)
{
    return QString("127.0.0.1:%1").arg(sender.port());
}

TEST(SessionConnect, connects_from_a_host_text_receives_frames_and_disconnects_in_order)
{
    auto sender = startSender();
    ConnectingSession session;
    int connecting = 0;
    struct Counter
    {
        int* count;
        void bump() { ++*count; }
    } counter{&connecting};
    ZyrUtils::CSlot<Counter> connectingSlot(&counter, &Counter::bump);
    ZyrUtils::Connect(session->m_connectingSignal, connectingSlot);

    session.connect(hostText(*sender));
    ASSERT_TRUE(session->isConnected());
    EXPECT_EQ(std::vector<std::string>{"connected"}, session.reports());
    EXPECT_EQ(1, connecting);
    EXPECT_FALSE(session->isFirstConnectAttempt());
    EXPECT_EQ(1u, sender->log().count("Security.authenticateAnonymous"));
    EXPECT_EQ(1u, sender->log().count("Codec.setCodec"));
    // The display size is asked for before the lens, and the codec list before
    // the time-out goes out (each answer is in before the next call is made).
    ASSERT_TRUE(sender->log().waitFor("Sender.setSyncTimeout"));
    const std::vector<std::string> calls = sender->log().operations();
    const auto at = [&](const char* operation) {
        return std::find(calls.begin(), calls.end(), operation) - calls.begin();
    };
    EXPECT_LT(at("Display.getDisplayProperties"), at("Lens.isLensEnabled"));
    EXPECT_LT(at("Codec.getSupportedCodecs"), at("Sender.setSyncTimeout"));
    // The device factories are paired.
    ASSERT_TRUE(session->getDeviceFactory());
    EXPECT_TRUE(session->getDeviceFactory()->isConnected());
    const TestPeer::SenderDeviceFactoryPtr senderFactory = sender->deviceFactory();
    ASSERT_TRUE(senderFactory);
    EXPECT_TRUE(SessionTest::waitUntil([&] { return senderFactory->isConnected(); }));

    // A second request while connected is dropped without a report.
    session->connectAsync(hostText(*sender));
    EXPECT_FALSE(session->isConnecting());
    EXPECT_EQ(1, connecting);

    session->slotRequestImageUpdatesFromSenderContinuously();
    ASSERT_TRUE(sender->log().waitFor("Display.requestImageUpdate"));
    sender->pushPatternFrame();
    EXPECT_TRUE(ConnectingSession::pumpUntil([&] { return session->getNumFrameBufferUpdates() > 0; }));

    session->disconnect(DisconnectByReceiver);
    EXPECT_FALSE(session->isConnected());
    EXPECT_EQ(nullptr, session->getProxies());
    EXPECT_FALSE(session->getDeviceFactory());
    EXPECT_TRUE(sender->log().waitFor("Security.CloseContext"));
    EXPECT_TRUE(SessionTest::waitUntil([&] { return !senderFactory->isConnected(); }));
    EXPECT_EQ((std::vector<std::string>{"connected", "disconnected"}), session.reports());

    // The session connects again after a disconnect.
    session.connect(hostText(*sender));
    EXPECT_TRUE(session->isConnected());
    session.destroy();
    EXPECT_TRUE(sender->log().waitFor("Security.CloseContext", 2));
    sender->stop();
}

// One failure and the one report it gives.
struct FailureCase
{
    const char* name;
    std::function<void(SenderScript&)> script;
    std::function<QString(TestPeer::TestSender&)> text;
    std::vector<std::string> reports;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class SessionConnectFailure : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(SessionConnectFailure, reports_once_and_returns_to_idle)
{
    SenderScript script;
    GetParam().script(script);
    auto sender = startSender(script);
    ConnectingSession session;
    session.connect(GetParam().text(*sender));
    EXPECT_EQ(GetParam().reports, session.reports());
    EXPECT_FALSE(session->isConnected());
    EXPECT_FALSE(session->isConnecting());
    EXPECT_EQ(nullptr, session->getProxies());
    sender->stop();
}

const auto senderText = [](TestPeer::TestSender& sender) { return hostText(sender); };
const auto noChange = [](SenderScript&) {};

INSTANTIATE_TEST_SUITE_P(
    Table, SessionConnectFailure,
    ::testing::Values(
        FailureCase{"invalid_text", noChange, [](TestPeer::TestSender&) { return QString("host -p 1"); },
                    {"unable to connect"}},
        FailureCase{"nobody_listening", noChange, [](TestPeer::TestSender&) { return QString("127.0.0.1:1"); },
                    {"unable to connect"}},
        FailureCase{"console_taken",
                    [](SenderScript& s) { s.statusOverrides["OpenContext"] = SecurityNS::RaskConsoleEnabled; },
                    senderText, {"console"}},
        FailureCase{"prompt_cancelled", [](SenderScript& s) { s = accountScript(); }, senderText, {"cancelled"}},
        FailureCase{"logon_denied",
                    [](SenderScript& s) { s.statusOverrides["authenticateAnonymous"] = SecurityNS::LogonDenied; },
                    senderText, {"not authenticated"}},
        FailureCase{"not_authorized",
                    [](SenderScript& s) { s.statusOverrides["Authorize"] = SecurityNS::LogonDenied; }, senderText,
                    {"not authorized"}},
        // Without them the view cannot be set up: the link goes again.
        FailureCase{"no_display_properties", [](SenderScript& s) { s.displayPropertiesAnswered = false; },
                    senderText, {"unable to connect"}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A connect text, and the host and the sender proxy string the session's
// connect goes to (proxy empty: the text's host is refused, so the connect
// makes no proxy of its own).
struct AddressCase
{
    const char* text;
    const char* host;
    const char* proxy;
};

void PrintTo(const AddressCase& c, std::ostream* out)
{
    *out << '"' << c.text << '"';
}

class SessionConnectAddress : public ::testing::TestWithParam<AddressCase>
{
};

// The host is what comes before the first ":digits"; the port is the rest of the
// text when all of it is a number, else 42966. Nothing is refused at the split:
// the host is checked where it becomes an Ice endpoint.
TEST_P(SessionConnectAddress, takes_the_host_before_the_first_colon_and_digits_and_a_numeric_rest_as_port)
{
    const AddressCase& c = GetParam();
    const Ice::PropertiesPtr properties = SessionTest::facadeCommunicator()->getProperties();
    // Where the facade's proxy stays when the connect makes none: nobody listens.
    const std::string configured = "SenderImpl:ssl -h 127.0.0.1 -p 1";
    properties->setProperty("Sender.Proxy", configured);
    ConnectingSession session;
    session.connect(QString::fromUtf8(c.text));
    EXPECT_FALSE(session->isConnecting());
    EXPECT_EQ(c.host, session->getHostname().toStdString());
    EXPECT_EQ(*c.proxy ? std::string(c.proxy) : configured, properties->getProperty("Sender.Proxy"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionConnectAddress,
    ::testing::Values(AddressCase{"127.0.0.1", "127.0.0.1", "SenderImpl:ssl -h 127.0.0.1 -p 42966"},
                      AddressCase{"127.0.0.1:5900", "127.0.0.1", "SenderImpl:ssl -h 127.0.0.1 -p 5900"},
                      AddressCase{"127.0.0.1:", "127.0.0.1:", ""},
                      AddressCase{"127.0.0.1:12ab", "127.0.0.1", "SenderImpl:ssl -h 127.0.0.1 -p 42966"},
                      AddressCase{"127.0.0.1:1:2", "127.0.0.1", "SenderImpl:ssl -h 127.0.0.1 -p 42966"},
                      AddressCase{"fe80::1", "fe80:", ""},
                      AddressCase{"127.0.0.1:99999", "127.0.0.1", "SenderImpl:ssl -h 127.0.0.1 -p 99999"},
                      AddressCase{"127.0.0.1:0", "127.0.0.1", "SenderImpl:ssl -h 127.0.0.1 -p 0"},
                      AddressCase{"", "", ""},
                      AddressCase{"host -p 1 -t 1", "host -p 1 -t 1", ""},
                      AddressCase{"127.0.0.1:99999999999", "127.0.0.1", "SenderImpl:ssl -h 127.0.0.1 -p 42966"}));

std::unique_ptr<TestPeer::TestSender> startSenderAt(int port, const std::string& id, const std::string& info,
                                                    const std::function<void(SenderScript&)>& change = {})
{
    SessionTest::facadeCommunicator();
    TestPeer::SenderOptions options;
    options.port = port;
    SenderScript script;
    script.senderId = id;
    script.reconnectInfo = info;
    if (change)
        change(script);
    std::unique_ptr<TestPeer::TestSender> sender(new TestPeer::TestSender(options, script));
    sender->start();
    return sender;
}

// A sender instance "old" on a port of its own, and session connected to it
// (isConnected tells whether that worked).
std::unique_ptr<TestPeer::TestSender> connectToOldInstance(ConnectingSession& session)
{
    auto old = startSenderAt(0, "old", "");
    session.connect(hostText(*old));
    return old;
}

// Counts the logon phases a session reports, by Qt signal and by callback (both
// come on the connect or reconnect thread).
struct PhaseCounter
{
    std::atomic<int> reports{0};
    void note() { ++reports; }
};

TEST(SessionReconnect, follows_the_senders_request_to_its_new_instance_without_a_prompt)
{
    auto old = startSenderAt(0, "old", "");
    const int port = old->port();
    ConnectingSession session;
    PhaseCounter phases;
    using S = Receiver::IReceiverSession;
    QObject::connect(&*session, &S::signalAuthenticating, [&](S&) { phases.note(); });
    QObject::connect(&*session, &S::signalAuthorizing, [&](S&) { phases.note(); });
    ZyrUtils::CSlot<PhaseCounter> authenticated(&phases, &PhaseCounter::note);
    ZyrUtils::CSlot<PhaseCounter> authorized(&phases, &PhaseCounter::note);
    ZyrUtils::Connect(session->m_authenticatedSignal, authenticated);
    ZyrUtils::Connect(session->m_authorizedSignal, authorized);
    session.connect(hostText(*old));
    ASSERT_TRUE(session->isConnected());
    const int atConnect = phases.reports;
    EXPECT_GT(atConnect, 0) << "a connect reports its logon phases";
    old->receiver().pushReconnect("ticket");
    ASSERT_TRUE(ConnectingSession::pumpUntil([&] { return session->isConnecting(); }));
    EXPECT_FALSE(session->isConnected());
    old->stop();
    // A disconnect while the reconnect waits for the new instance changes nothing.
    session->disconnect(DisconnectByReceiver);
    EXPECT_TRUE(session->isConnecting());
    auto renewed = startSenderAt(port, "new", "ticket");
    ASSERT_TRUE(ConnectingSession::pumpUntil([&] { return !session->isConnecting(); }));
    EXPECT_TRUE(session->isConnected());
    EXPECT_EQ((std::vector<std::string>{"connected", "reconnected"}), session.reports());
    EXPECT_EQ(atConnect, phases.reports) << "a reconnect's logon reports no phase";
    EXPECT_EQ(1u, renewed->log().count("Security.AuthenticateUsingReconnectInfo"));
    EXPECT_TRUE(session->getDeviceFactory());
    session->disconnect(DisconnectByReceiver);
    EXPECT_TRUE(renewed->log().waitFor("Security.CloseContext"));
    renewed->stop();
}

// The new instance takes the reconnect but answers no display properties: the
// reconnect fails as a whole, and the session ends disconnected by the sender.
TEST(SessionReconnect, a_new_instance_without_display_properties_ends_disconnected)
{
    ConnectingSession session;
    auto old = connectToOldInstance(session);
    ASSERT_TRUE(session->isConnected());
    const int port = old->port();
    old->receiver().pushReconnect("ticket");
    ASSERT_TRUE(ConnectingSession::pumpUntil([&] { return session->isConnecting(); }));
    old->stop();
    auto renewed =
        startSenderAt(port, "new", "ticket", [](SenderScript& s) { s.displayPropertiesAnswered = false; });
    ASSERT_TRUE(ConnectingSession::pumpUntil([&] { return !session->isConnecting(); }, std::chrono::seconds(15)));
    EXPECT_FALSE(session->isConnected());
    EXPECT_EQ((std::vector<std::string>{"connected", "disconnected"}), session.reports());
    EXPECT_EQ(1u, renewed->log().count("Security.AuthenticateUsingReconnectInfo"));
    EXPECT_EQ(1u, renewed->log().count("Display.getDisplayProperties"));
    EXPECT_EQ(nullptr, session->getProxies());
    renewed->stop();
}

// A session whose reconnect thread, when it turns continuous requests off in its
// clean-up, takes a while over it and notes whether the stop of that thread had
// returned meanwhile.
class SlowCleanUpSession final : public Receiver::ReceiverSession
{
public:
    SlowCleanUpSession() : Receiver::ReceiverSession(nullptr, "ReceiverSession") {}
    using Receiver::ReceiverSession::slotRequestImageUpdatesFromSenderContinuously;
    void slotRequestImageUpdatesFromSenderContinuously(bool on) override
    {
        if (!on && !onGuiThread()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            usedAfterStop = usedAfterStop || stopReturned;
            cleanUpSeen = true;
        }
        Receiver::ReceiverSession::slotRequestImageUpdatesFromSenderContinuously(on);
    }
    std::atomic<bool> stopReturned{false};
    std::atomic<bool> usedAfterStop{false};
    std::atomic<bool> cleanUpSeen{false};
};

// Records the reasons of the disconnected callback.
struct ReasonLog
{
    std::mutex mutex;
    std::vector<int> seen;
    void note(EmbeddedDisconnectReason reason)
    {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(reason);
    }
    std::vector<int> get()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
};

TEST(SessionReconnect, a_stopped_reconnect_is_done_with_its_session_before_the_stop_returns)
{
    auto sender = startSenderAt(0, "same", "");
    auto* own = new SlowCleanUpSession;
    ConnectingSession session(own);
    ReasonLog reasons;
    ZyrUtils::CSlot<ReasonLog, EmbeddedDisconnectReason> slot(&reasons, &ReasonLog::note);
    ZyrUtils::Connect(session->m_disconnectedSignal, slot);
    session.connect(hostText(*sender));
    ASSERT_TRUE(session->isConnected());
    sender->receiver().pushReconnect("ticket");
    ASSERT_TRUE(ConnectingSession::pumpUntil([&] { return session->isConnecting(); }));
    // As a session that goes does first: the session could be freed right after.
    own->destroyConnectReconnectThread();
    own->stopReturned = true;
    EXPECT_FALSE(own->isConnecting());
    ASSERT_TRUE(SessionTest::waitUntil([&] { return own->cleanUpSeen.load(); }));
    EXPECT_FALSE(own->usedAfterStop);
    // A session that stays (the director's end stops its reconnect) still hears
    // that its sender is gone, once the GUI thread gets to it.
    EXPECT_TRUE(ConnectingSession::pumpUntil([&] { return session.reports().size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"connected", "disconnected"}), session.reports());
    EXPECT_EQ(std::vector<int>{DisconnectBySender}, reasons.get());
    sender->stop();
}

// A listener refuses the removal of a plug-in channel while a sender's
// reconnect request drops the old link: the rest of the old link goes all the
// same. Left in place, the next link would take the session's members over it,
// and the old servant (holding the session) and device factory would stay on
// the adapter, the factory still paired at the old sender, for good.
TEST(SessionReconnect, a_failed_step_of_dropping_the_old_link_still_releases_the_rest)
{
    ConnectingSession session;
    auto old = connectToOldInstance(session);
    ASSERT_TRUE(session->isConnected());
    const int port = old->port();
    SessionTest::RemovalRefuser refuser(1);
    ZyrUtils::CSlot<SessionTest::RemovalRefuser, const std::string&> removed(&refuser,
                                                                            &SessionTest::RemovalRefuser::removed);
    ZyrUtils::Connect(session->m_virtualChannelRemovedSignal, removed);
    session->addVirtualChannelSession(
        new Receiver::VirtualChannelSession("", *session, new SessionTest::FakeChannel("plug-in", "t")));
    const Ice::Identity servant = session->getProxies()->m_receiverPrx->ice_getIdentity();
    const TestPeer::SenderDeviceFactoryPtr oldFactory = old->deviceFactory();
    ASSERT_TRUE(oldFactory && oldFactory->isConnected());
    TestSupport::LogCapture log;

    old->receiver().pushReconnect("ticket");
    ASSERT_TRUE(ConnectingSession::pumpUntil([&] { return session->isConnecting(); }));
    EXPECT_EQ(1, refuser.calls);
    EXPECT_TRUE(log.contains("ERROR - ReceiverSession::reconnect() Unexpected exception deleting session!"))
        << log.text();
    EXPECT_FALSE(Receiver::IceFacade::Instance()->getAdapter()->find(servant)) << "the old servant stays";
    EXPECT_TRUE(SessionTest::waitUntil([&] { return !oldFactory->isConnected(); }))
        << "the old device factory stays paired";

    old->stop();
    auto renewed = startSenderAt(port, "new", "ticket");
    ASSERT_TRUE(ConnectingSession::pumpUntil([&] { return !session->isConnecting(); }));
    EXPECT_TRUE(session->isConnected());
    session->disconnect(DisconnectByReceiver);
    EXPECT_TRUE(session->getVirtualChannels().empty());
    renewed->stop();
}

TEST(SessionReconnect, ends_disconnected_by_the_sender_when_no_new_instance_answers)
{
    auto sender = startSenderAt(0, "same", "");
    ConnectingSession session;
    session.connect(hostText(*sender));
    ASSERT_TRUE(session->isConnected());
    int reason = -1;
    struct Listener
    {
        int* reason;
        void onDisconnected(EmbeddedDisconnectReason r) { *reason = r; }
    } listener{&reason};
    ZyrUtils::CSlot<Listener, EmbeddedDisconnectReason> slot(&listener, &Listener::onDisconnected);
    ZyrUtils::Connect(session->m_disconnectedSignal, slot);
    sender->receiver().pushReconnect("ticket");
    ASSERT_TRUE(ConnectingSession::pumpUntil([&] { return session->isConnecting(); }));
    // The same instance keeps answering: five polls a second apart, then the end.
    ASSERT_TRUE(ConnectingSession::pumpUntil([&] { return !session->isConnecting(); }, std::chrono::seconds(15)));
    EXPECT_FALSE(session->isConnected());
    EXPECT_EQ((std::vector<std::string>{"connected", "disconnected"}), session.reports());
    EXPECT_EQ(DisconnectBySender, reason);
    EXPECT_EQ(nullptr, session->getProxies());
    sender->stop();
}

TEST(SessionConnect, disconnect_while_a_prompt_waits_for_the_gui_thread_neither_waits_nor_stops_the_connect)
{
    auto sender = startSender(accountScript());
    ConnectingSession session;
    TestSupport::HangWatch watch("a disconnect while the connect waits for a prompt on the GUI thread");
    GuiPrompt prompt{"someone", "secret"};
    session.setPrompt(std::ref(prompt));
    session->connectAsync(hostText(*sender));
    // The connect thread waits for the prompt, which the GUI thread has not yet shown.
    ASSERT_TRUE(SessionTest::waitUntil([&] { return prompt.asked > 0; }));
    session->disconnect(DisconnectByUser);
    EXPECT_TRUE(session->isConnecting());
    ASSERT_TRUE(ConnectingSession::pumpUntil([&] { return !session->isConnecting(); }));
    EXPECT_TRUE(prompt.answeredOnGui);
    EXPECT_TRUE(session->isConnected());
    EXPECT_EQ(std::vector<std::string>{"connected"}, session.reports());
    sender->stop();
}

TEST(SessionConnect, a_stopped_connect_still_waiting_for_its_turn_gives_up_at_once)
{
    // The connect ahead holds the one turn of the process while its sender keeps
    // an answer back (as it would while it waits for the GUI thread in a prompt
    // or in its hand-off, which the thread removing the session below is).
    SenderScript held;
    held.heldOperations = {"getDisplayProperties"};
    auto slow = startSender(held);
    auto other = startSender();
    ConnectingSession ahead;
    ahead->connectAsync(hostText(*slow));
    ASSERT_TRUE(slow->log().waitFor("Held.getDisplayProperties"));
    {
        TestSupport::HangWatch watch("a session removed while its connect waits for another's");
        ConnectingSession behind;
        behind->connectAsync(hostText(*other));
        EXPECT_TRUE(behind->isConnecting());
        behind.destroy();
        EXPECT_TRUE(behind.reports().empty());
    }
    EXPECT_TRUE(ahead->isConnecting()) << "the removal waited for the connect ahead of it";
    EXPECT_TRUE(other->log().calls().empty()) << "the stopped connect ran";
    slow->updateScript([](SenderScript& s) { s.heldOperations.clear(); });
    ASSERT_TRUE(ConnectingSession::pumpUntil([&] { return !ahead->isConnecting(); }));
    EXPECT_TRUE(ahead->isConnected());
    slow->stop();
    other->stop();
}

TEST(SessionConnect, destroying_a_session_waiting_in_the_hand_off_neither_blocks_nor_touches_it_later)
{
    auto sender = startSender();
    ConnectingSession session;
    TestSupport::HangWatch watch("a session removed while its connect waits for the GUI thread");
    session->connectAsync(hostText(*sender));
    // The GUI loop does not run: once the device factories are paired, the
    // connect thread's last step is the hand-off, which waits for it.
    ASSERT_TRUE(SessionTest::waitUntil([&] {
        const TestPeer::SenderDeviceFactoryPtr factory = sender->deviceFactory();
        return factory && factory->isConnected();
    }));
    session.destroy();
    QCoreApplication::processEvents();  // the dropped hand-off runs nothing of the session
    EXPECT_TRUE(session.reports().empty());
    EXPECT_TRUE(sender->log().waitFor("Security.CloseContext"));
    sender->stop();
}

// A listener of the disconnecting report that throws: the session still ends
// its link, reports the disconnect once, and a later disconnect does nothing.
TEST(SessionDisconnect, a_throwing_disconnecting_listener_still_ends_the_link)
{
    auto sender = startSender();
    SessionTest::LinkedSession session;
    SessionTest::connectWithDevices(session, *sender);
    using S = Receiver::IReceiverSession;
    QObject::connect(&session, &S::signalDisconnecting, [](S&) { throw std::runtime_error("listener failed"); });
    struct Reasons
    {
        std::vector<int> seen;
        void note(EmbeddedDisconnectReason reason) { seen.push_back(reason); }
    } reasons;
    ZyrUtils::CSlot<Reasons, EmbeddedDisconnectReason> slot(&reasons, &Reasons::note);
    ZyrUtils::Connect(session.m_disconnectedSignal, slot);
    TestSupport::LogCapture log;

    session.disconnect(DisconnectByReceiver);
    EXPECT_FALSE(session.isConnected());
    EXPECT_EQ(nullptr, session.getProxies());
    EXPECT_FALSE(session.getDeviceFactory());
    EXPECT_EQ(std::vector<int>{DisconnectByReceiver}, reasons.seen);
    EXPECT_TRUE(sender->log().waitFor("Security.CloseContext"));
    EXPECT_TRUE(log.contains("ERROR - ReceiverSession::disconnect() Unexpected exception deleting session!"))
        << log.text();
    session.disconnect(DisconnectByReceiver);
    EXPECT_EQ(1u, reasons.seen.size());
    sender->stop();
}

// The sender switches codecs (a codec change reaches the session on an Ice
// thread, where it reads the session's servant) while the GUI thread ends the
// link (and drops the servant). Built with -fsanitize=thread, the test reports
// the two meeting on the servant's handle unless they take turns.
TEST(SessionDisconnect, codec_switches_while_the_link_goes_read_the_servant_safely)
{
    TestSupport::LogCapture log;
    for (int round = 0; round < 5; ++round) {
        auto sender = startSender();
        SessionTest::LinkedSession session;
        std::atomic<int> changes{0};
        QObject::connect(&session, &Receiver::IReceiverSession::signalCodecChanged,
                         [&](Receiver::IReceiverSession&) { ++changes; });
        SessionTest::connectTo(session, *sender);
        ASSERT_TRUE(sender->receiver().waitForReceiver());
        std::atomic<bool> linked{true};
        std::thread switcher([&] {
            for (int i = 0; linked; ++i) {
                TestPeer::ImageUpdate update;
                update.codec = i % 2 ? ZyrCodec::CodecNc : ZyrCodec::CodecRaw;
                update.width = update.height = 8;
                update.data = Ice::ByteSeq(16, 0);
                try {
                    sender->receiver().pushFrame({update});
                } catch (const Ice::Exception&) {
                    return;  // the link went
                }
            }
        });
        EXPECT_TRUE(SessionTest::waitUntil([&] { return changes > 2; }));
        session.disconnect(DisconnectByReceiver);
        linked = false;
        switcher.join();
        EXPECT_EQ(nullptr, session.getProxies());
        sender->stop();
    }
}

} // namespace
