// The connect sequence against the loopback test sender: from a host text to a
// connected session that receives frames, each failure's report, and teardown
// while a connect is still in progress.

#include "SessionFixture.h"

#include "SenderDeviceFactory.h"
#include "ReceiverSessionIce.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using SessionTest::startSender;
using TestPeer::SenderScript;

// A session driven through its public connect entry, with its reports recorded
// (the console report comes on the connect thread, hence the mutex).
class ConnectingSession final
{
public:
    ConnectingSession() : m_session(new Receiver::ReceiverSession(nullptr, "ReceiverSession"))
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
                         [](S&, std::string, bool& result, std::string&, std::string&) { result = false; });
    }

    // The session goes first: its teardown still reports into this recorder.
    ~ConnectingSession() { m_session.reset(); }
    ConnectingSession(const ConnectingSession&) = delete;
    ConnectingSession& operator=(const ConnectingSession&) = delete;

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

    std::unique_ptr<Receiver::ReceiverSession> m_session;
    std::mutex m_mutex;
    std::vector<std::string> m_reports;
};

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
        FailureCase{"prompt_cancelled",
                    [](SenderScript& s) {
                        s.methods = {SecurityNS::UserDomainPassword};
                        s.user = "someone";
                        s.password = "secret";
                    },
                    senderText, {"cancelled"}},
        FailureCase{"logon_denied",
                    [](SenderScript& s) { s.statusOverrides["authenticateAnonymous"] = SecurityNS::LogonDenied; },
                    senderText, {"not authenticated"}},
        FailureCase{"not_authorized",
                    [](SenderScript& s) { s.statusOverrides["Authorize"] = SecurityNS::LogonDenied; }, senderText,
                    {"not authorized"}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

std::unique_ptr<TestPeer::TestSender> startSenderAt(int port, const std::string& id, const std::string& info)
{
    SessionTest::facadeCommunicator();
    TestPeer::SenderOptions options;
    options.port = port;
    SenderScript script;
    script.senderId = id;
    script.reconnectInfo = info;
    std::unique_ptr<TestPeer::TestSender> sender(new TestPeer::TestSender(options, script));
    sender->start();
    return sender;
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

TEST(SessionConnect, destroying_a_session_waiting_in_the_hand_off_neither_blocks_nor_touches_it_later)
{
    auto sender = startSender();
    ConnectingSession session;
    session->connectAsync(hostText(*sender));
    // The GUI loop does not run: the connect thread ends up waiting in the hand-off.
    ASSERT_TRUE(sender->log().waitFor("Lens.isLensEnabled"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    session.destroy();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    QCoreApplication::processEvents();  // the dropped hand-off runs nothing of the session
    EXPECT_TRUE(session.reports().empty());
    EXPECT_TRUE(sender->log().waitFor("Security.CloseContext"));
    sender->stop();
}

} // namespace
