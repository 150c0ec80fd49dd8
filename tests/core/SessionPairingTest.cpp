#include "HangWatch.h"
#include "Log.h"
#include "LogCapture.h"
#include "SessionTestSupport.h"
#include "VRXIceStats.h"

#include <gtest/gtest.h>

#include <Ice/Instrumentation.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

using namespace CoreTest;
using TestSupport::Transport;

namespace {

// A passive session listening on the sender's adapter and an active session on
// the receiver's communicator, over tcp or ssl.
class SessionPairingTest : public ::testing::TestWithParam<Transport>
{
protected:
    SessionPairingTest() : m_pair(GetParam())
    {
        m_passive = TestSession::create(m_pair.sender(), m_pair.senderAdapter());
        m_passiveProxy = rehome<ZyrCore::SessionIceIntfPrx>(
            m_pair.receiver(), m_passive->createServant("", "Sender", "passive-session"));
        m_active = TestSession::create(m_pair.receiver(), nullptr);
    }

    ~SessionPairingTest() override
    {
        m_active->destroy();
        m_passive->destroy();
    }

    // Pairs the active session, its own adapter named "ActiveAdapter".
    void pair() { m_active->connect(m_passiveProxy, nullptr, "", "ActiveAdapter", "given-identity"); }

    bool isSsl() const { return GetParam() == Transport::Ssl; }

    LoopbackPair m_pair;
    TestSessionPtr m_passive;
    ZyrCore::SessionIceIntfPrx m_passiveProxy;
    TestSessionPtr m_active;
};

} // namespace

TEST_P(SessionPairingTest, fresh_session_reports_its_initial_state_without_network)
{
    TestSupport::LogCapture log(5);
    EXPECT_EQ(m_active->getSessionName(), "Unknown");
    EXPECT_EQ(m_active->getSessionDescription(), "");
    EXPECT_EQ(m_active->getPeerAddress(), "disconnected");
    EXPECT_TRUE(m_active->isEnabled());
    EXPECT_FALSE(m_active->isConnected());
    EXPECT_FALSE(m_active->isAlive());
    EXPECT_FALSE(m_active->isError());
    EXPECT_EQ(m_active->getErrorId(), 0);
    EXPECT_EQ(m_active->getTimeout(), -1);
    EXPECT_NE(m_active->getSessionId(), m_passive->getSessionId());
    EXPECT_EQ(m_active->getRemoteSessionId(), "Not Connected");
    EXPECT_FALSE(m_active->isSecure());
    EXPECT_TRUE(log.contains("DEBUG - SessionIce::isSecure "));
}

TEST_P(SessionPairingTest, direct_pairing_connects_both_sides_and_signals_the_passive_side_once)
{
    pair();
    EXPECT_TRUE(m_active->isConnected());
    EXPECT_TRUE(m_active->isAlive());
    EXPECT_NE(m_active->getPeerAddress().find("local address = "), std::string::npos);

    ASSERT_TRUE(waitUntil([&] { return m_passive->isConnected(); }));
    EXPECT_TRUE(m_passive->isAlive());
    ASSERT_TRUE(waitUntil([&] { return m_passive->connectedSignals >= 1; }));
    EXPECT_EQ(m_passive->connectedSignals, 1);
    EXPECT_EQ(m_active->connectedSignals, 0);

    // Each side reaches the other: the passive side over the active side's connection.
    EXPECT_EQ(m_active->getRemoteSessionId(), m_passive->getSessionId());
    EXPECT_EQ(m_passive->getRemoteSessionId(), m_active->getSessionId());
    EXPECT_EQ(m_active->isSecure(), isSsl());
    EXPECT_EQ(m_passive->isSecure(), isSsl());
    EXPECT_EQ(m_active->getRemoteOnewayProxy()->ice_isSecure(), isSsl());

    // The active side made an adapter of its own, with one dispatch thread,
    // serves the pair's connection with it, and registered its servant there
    // under a fresh UUID, not the identity it was given: the one the peer got.
    EXPECT_EQ(m_pair.receiver()->getProperties()->getProperty("ActiveAdapter.ThreadPool.Size"), "1");
    ASSERT_TRUE(m_active->ownsAdapter());
    const Ice::ObjectAdapterPtr own = m_active->getRemoteOnewayProxy()->ice_getConnection()->getAdapter();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->getName(), "ActiveAdapter");
    const Ice::Identity identity = m_active->servantIdentity();
    EXPECT_NE(identity.name, "given-identity");
    EXPECT_TRUE(own->find(identity));
    EXPECT_EQ(m_passive->getRemoteOnewayProxy()->ice_getIdentity(), identity);
}

TEST_P(SessionPairingTest, a_switch_reaches_the_peer_once_and_nothing_comes_back)
{
    pair();
    ASSERT_TRUE(waitUntil([&] { return m_passive->isConnected(); }));

    m_active->enable(); // already enabled: nothing is sent
    m_active->disable();
    m_active->enable(); // before the peer has seen the disable
    // A round trip: the passive side has taken both switches and answered the
    // question that follows each, so nothing of the active side's is open when
    // the passive side switches below.
    EXPECT_EQ(m_active->getRemoteSessionId(), m_passive->getSessionId());
    EXPECT_EQ(m_passive->enableCalls, 1);
    EXPECT_EQ(m_passive->disableCalls, 1);
    EXPECT_EQ(m_passive->isEnabledCalls, 2);
    EXPECT_TRUE(m_passive->isEnabled());

    // From the passive side, back over the active side's connection. The
    // passive side's two-way question is answered after every call it sent
    // before: the active side got this disable and none of its own back.
    m_passive->disable();
    EXPECT_EQ(m_passive->getRemoteTwowayProxy()->getSessionId(), m_active->getSessionId());
    EXPECT_EQ(m_active->disableCalls, 1);
    EXPECT_EQ(m_active->enableCalls, 0);
    EXPECT_FALSE(m_active->isEnabled());

    // Nor did the passive side get its disable back.
    EXPECT_EQ(m_active->getRemoteTwowayProxy()->getSessionId(), m_passive->getSessionId());
    EXPECT_EQ(m_passive->disableCalls, 1);
    EXPECT_EQ(m_passive->enableCalls, 1);
    EXPECT_FALSE(m_passive->isEnabled());
}

TEST_P(SessionPairingTest, disconnect_tells_the_peer_and_removes_servant_and_own_adapter)
{
    pair();
    ASSERT_TRUE(waitUntil([&] { return m_passive->isConnected(); }));
    const Ice::ObjectAdapterPtr ownAdapter = m_active->getRemoteOnewayProxy()->ice_getConnection()->getAdapter();
    ASSERT_TRUE(ownAdapter);

    m_active->disconnect();
    EXPECT_FALSE(m_active->isConnected());
    EXPECT_EQ(m_active->getPeerAddress(), "disconnected");
    EXPECT_FALSE(m_active->selfOnewayProxy());
    EXPECT_FALSE(m_active->ownsAdapter());
    EXPECT_TRUE(waitUntil([&] { return ownAdapter->isDeactivated(); }));

    ASSERT_TRUE(waitUntil([&] { return !m_passive->isConnected(); }));
    EXPECT_FALSE(m_passive->isAlive());
    EXPECT_EQ(m_passive->getPeerAddress(), "disconnected");
    m_active->disconnect(); // a second disconnect does nothing

    // The passive side keeps serving until it is destroyed.
    Ice::ObjectPrx passive = m_passiveProxy->ice_twoway();
    EXPECT_EQ(ZyrCore::SessionIceIntfPrx::uncheckedCast(passive)->getSessionId(), m_passive->getSessionId());
    m_passive->destroy();
    EXPECT_THROW(passive->ice_ping(), Ice::ObjectNotExistException);
}

TEST_P(SessionPairingTest, a_given_adapter_is_used_and_left_active)
{
    const Ice::ObjectAdapterPtr given = m_pair.receiver()->createObjectAdapter("");
    m_active->connect(m_passiveProxy, given, "", "GivenAdapter", "x");
    ASSERT_TRUE(waitUntil([&] { return m_passive->isConnected(); }));
    EXPECT_EQ(m_pair.receiver()->getProperties()->getProperty("GivenAdapter.ThreadPool.Size"), "");
    EXPECT_FALSE(m_active->ownsAdapter());
    const Ice::Identity identity = m_active->servantIdentity();
    EXPECT_TRUE(given->find(identity));

    m_active->disconnect();
    EXPECT_FALSE(given->find(identity));
    EXPECT_FALSE(given->isDeactivated());
    EXPECT_TRUE(waitUntil([&] { return !m_passive->isConnected(); }));
}

TEST_P(SessionPairingTest, unreachable_peer_reaches_the_caller_and_leaves_nothing_registered)
{
    Ice::ObjectAdapterPtr gone =
        m_pair.sender()->createObjectAdapterWithEndpoints("", isSsl() ? "ssl -h 127.0.0.1 -p 0" : "tcp -h 127.0.0.1 -p 0");
    const std::string endpoints = gone->getEndpoints().front()->toString();
    gone->destroy();

    TestSupport::LogCapture log(5);
    EXPECT_THROW(m_active->connect(endpoints, "nobody", nullptr, "", "Unreached", "x"), Ice::ConnectionRefusedException);
    EXPECT_FALSE(m_active->isConnected());
    EXPECT_FALSE(m_active->ownsAdapter());
    EXPECT_NO_THROW(m_pair.receiver()->createObjectAdapterWithEndpoints("Unreached", "tcp -h 127.0.0.1 -p 0")->destroy())
        << "no adapter under the name";
    EXPECT_FALSE(m_active->selfOnewayProxy());
    int lines = 0;
    for (const std::string& line : log.lines())
        lines += line.find("DEBUG - SessionIce::connect(): ") != std::string::npos;
    EXPECT_EQ(lines, 2); // the proxy form's line, then the text form's
}

TEST_P(SessionPairingTest, a_paired_session_refuses_a_second_peer)
{
    pair();
    ASSERT_TRUE(waitUntil([&] { return m_passive->isConnected(); }));
    TestSupport::LogCapture log(2);

    // A two-way caller sees the refusal as an unknown user exception.
    Ice::ObjectPrx intruder = m_passiveProxy->ice_twoway();
    EXPECT_THROW(ZyrCore::SessionIceIntfPrx::uncheckedCast(intruder)->connectRemoteSession(
                     Ice::stringToIdentity("intruder")),
                 Ice::UnknownUserException);
    EXPECT_EQ(m_passive->getRemoteSessionId(), m_active->getSessionId());
    EXPECT_TRUE(log.contains("ERROR - SessionIce::connectRemoteSession(): "));
    EXPECT_TRUE(log.contains("ERROR - SessionIceImpl::connectRemoteSession(): "));
}

TEST_P(SessionPairingTest, listening_servant_endpoints_carry_the_time_out)
{
    struct Case {
        int timeout;
        const char* suffix;
    };
    for (const Case& c : {Case{1500, " -t 1500"}, Case{-1, " -t infinite"}}) {
        TestSessionPtr session = TestSession::create(m_pair.receiver(), nullptr);
        session->setTimeout(c.timeout);
        const std::string name = "Listening" + std::to_string(c.timeout);
        const std::string endpoints = isSsl() ? "ssl -h 127.0.0.1 -p 0" : "tcp -h 127.0.0.1 -p 0";
        Ice::ObjectPrx self = session->createServant(endpoints, name, "listener");
        EXPECT_EQ(m_pair.receiver()->getProperties()->getProperty(name + ".Endpoints"), endpoints + c.suffix);
        EXPECT_EQ(m_pair.receiver()->getProperties()->getProperty(name + ".ThreadPool.Size"), "1");
        EXPECT_EQ(self->ice_getIdentity().name, "listener");
        session->destroy();
        session->removeAdapter();
    }
}

TEST_P(SessionPairingTest, time_out_applies_to_pairings_made_after_it_is_set)
{
    pair();
    m_active->setTimeout(5000);
    EXPECT_EQ(*m_active->getRemoteOnewayProxy()->ice_getTimeout(), -1);
    TestSessionPtr later = TestSession::create(m_pair.receiver(), nullptr);
    TestSessionPtr passive = TestSession::create(m_pair.sender(), m_pair.senderAdapter());
    Ice::ObjectPrx proxy = passive->createServant("", "Sender", "second");
    later->setTimeout(5000);
    later->connect(rehome<ZyrCore::SessionIceIntfPrx>(m_pair.receiver(), proxy), nullptr, "", "Later", "y");
    EXPECT_EQ(*later->getRemoteOnewayProxy()->ice_getTimeout(), 5000);
    later->destroy();
    passive->destroy();
}

// Since Ice 3.6 a proxy's time-out no longer bounds the wait for a reply: the
// two-way peer proxy also carries the session's time-out as its invocation
// time-out, so a peer that does not answer getSessionId is given up at that
// time-out (ERROR line, the exception to the caller) instead of holding the
// caller, and the session's lock, for good.
TEST_P(SessionPairingTest, a_peer_that_does_not_answer_is_given_up_at_the_time_out)
{
    m_active->setTimeout(500);
    pair();
    ASSERT_TRUE(waitUntil([&] { return m_passive->isConnected(); }));
    // The passive side's one dispatch thread held in another call: nothing of
    // the active side's is answered meanwhile.
    m_passive->gate.arm();
    const Ice::AsyncResultPtr held = m_active->getRemoteTwowayProxy()->begin_getSessionDescription();
    ASSERT_TRUE(m_passive->gate.waitHeld());
    {
        TestSupport::HangWatch watch("getRemoteSessionId of a peer that does not answer");
        TestSupport::LogCapture log(ZyrUtilities::Log::ERROR);
        EXPECT_THROW(m_active->getRemoteSessionId(), Ice::InvocationTimeoutException);
        EXPECT_TRUE(log.contains("ERROR - SessionIce::getRemoteSessionId(): ")) << log.text();
    }
    m_passive->gate.open();
    held->waitForCompleted();
}

TEST(SessionSecurity, peer_offering_tcp_and_ssl_is_reached_over_ssl_only)
{
    // tcp first: without the secure requirement Ice would be free to use it.
    LoopbackPair pair(Transport::Ssl, "tcp -h 127.0.0.1 -p 0:ssl -h 127.0.0.1 -p 0");
    TestSessionPtr passive = TestSession::create(pair.sender(), pair.senderAdapter());
    Ice::ObjectPrx proxy = passive->createServant("", "Sender", "dual")->ice_endpointSelection(Ice::Ordered);
    TestSessionPtr active = TestSession::create(pair.receiver(), nullptr);
    active->connect(rehome<ZyrCore::SessionIceIntfPrx>(pair.receiver(), proxy), nullptr, "", "Dual", "z");
    EXPECT_TRUE(active->isSecure());
    ASSERT_TRUE(waitUntil([&] { return passive->isConnected(); }));
    EXPECT_TRUE(passive->isSecure());
    active->destroy();
    passive->destroy();
}

INSTANTIATE_TEST_SUITE_P(Transports, SessionPairingTest, ::testing::Values(Transport::Tcp, Transport::Ssl),
                         [](const ::testing::TestParamInfo<Transport>& info) {
                             return std::string(TestSupport::transportName(info.param));
                         });

TEST(SessionTraffic, byte_totals_grow_only_when_the_session_drains_the_counters)
{
    TestSupport::TestCommunicator sender;
    TestSupport::TestCommunicator receiver(Transport::Tcp, {}, new Utilities::VRXIceStats);
    Ice::ObjectAdapterPtr adapter = sender.get()->createObjectAdapterWithEndpoints("Sender", sender.loopbackEndpoints());
    adapter->activate();
    TestSessionPtr passive = TestSession::create(sender.get(), adapter);
    TestSessionPtr active = TestSession::create(receiver.get(), nullptr);
    active->connect(rehome<ZyrCore::SessionIceIntfPrx>(receiver.get(), passive->createServant("", "Sender", "p")),
                    nullptr, "", "Counted", "c");
    active->getRemoteSessionId();
    EXPECT_EQ(active->getBytesSent(), 0);
    active->updateBytesSent();
    active->updateBytesReceived();
    EXPECT_GT(active->getBytesSent(), 0);
    EXPECT_GT(active->getBytesReceived(), 0);
    active->destroy();
    passive->destroy();
}

namespace {

// Runs a step of the test inside the next isEnabled call, on the caller's
// thread, while Ice asks its observer for that call: something reaching the
// session while its question is being put.
class QuestionHook final : public Ice::Instrumentation::CommunicatorObserver
{
public:
    void armOnce(std::function<void()> step)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_step = std::move(step);
    }

    Ice::Instrumentation::InvocationObserverPtr getInvocationObserver(const Ice::ObjectPrx&,
                                                                      const std::string& operation,
                                                                      const Ice::Context&) override
    {
        std::function<void()> step;
        if (operation == "isEnabled") {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::swap(step, m_step);
        }
        if (step)
            step();
        return nullptr;
    }
    Ice::Instrumentation::ObserverPtr getConnectionEstablishmentObserver(const Ice::EndpointPtr&,
                                                                         const std::string&) override
    {
        return nullptr;
    }
    Ice::Instrumentation::ObserverPtr getEndpointLookupObserver(const Ice::EndpointPtr&) override { return nullptr; }
    Ice::Instrumentation::ConnectionObserverPtr getConnectionObserver(
        const Ice::ConnectionInfoPtr&, const Ice::EndpointPtr&, Ice::Instrumentation::ConnectionState,
        const Ice::Instrumentation::ConnectionObserverPtr&) override
    {
        return nullptr;
    }
    Ice::Instrumentation::ThreadObserverPtr getThreadObserver(const std::string&, const std::string&,
                                                              Ice::Instrumentation::ThreadState,
                                                              const Ice::Instrumentation::ThreadObserverPtr&) override
    {
        return nullptr;
    }
    Ice::Instrumentation::DispatchObserverPtr getDispatchObserver(const Ice::Current&, Ice::Int) override
    {
        return nullptr;
    }
    void setObserverUpdater(const Ice::Instrumentation::ObserverUpdaterPtr&) override {}

private:
    std::mutex m_mutex;
    std::function<void()> m_step;
};

} // namespace

TEST(SwitchQuestion, a_peer_switch_that_comes_while_the_question_is_put_waits_for_its_answer)
{
    IceUtil::Handle<QuestionHook> hook = new QuestionHook;
    TestSupport::TestCommunicator sender;
    TestSupport::TestCommunicator receiver(Transport::Tcp, {}, hook);
    Ice::ObjectAdapterPtr adapter = sender.get()->createObjectAdapterWithEndpoints("Sender", sender.loopbackEndpoints());
    adapter->activate();
    TestSessionPtr passive = TestSession::create(sender.get(), adapter);
    TestSessionPtr active = TestSession::create(receiver.get(), nullptr);
    active->connect(rehome<ZyrCore::SessionIceIntfPrx>(receiver.get(), passive->createServant("", "Sender", "p")),
                    nullptr, "", "Questioned", "q");
    ASSERT_TRUE(waitUntil([&] { return passive->isConnected(); }));

    // The peer's enable, sent before it saw this disable, comes while the
    // question after the disable is put: it may have crossed the disable, so
    // it is held, and the answer settles the pair on disabled.
    hook->armOnce([&] { active->switchByPeer(true); });
    active->disable();
    EXPECT_FALSE(active->isEnabled());
    EXPECT_TRUE(waitUntil([&] { return passive->isEnabledCalls == 2; })); // the settling disable's question
    EXPECT_EQ(active->getRemoteSessionId(), passive->getSessionId());
    EXPECT_FALSE(active->isEnabled());
    EXPECT_FALSE(passive->isEnabled());
    active->destroy();
    passive->destroy();
}
