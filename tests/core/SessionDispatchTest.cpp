// Each adapter a session makes for itself has one dispatch thread of its own:
// calls held in some sessions never delay the calls that reach another.

#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace CoreTest;

namespace {

// Sessions of the "receiver" communicator, each serving on an adapter of its
// own that listens on loopback, called two-way from the "sender" communicator,
// each over a connection of its own. Every gate is opened before the sessions
// go, so that no held call outlives the test.
class SessionDispatchTest : public ::testing::Test
{
protected:
    SessionDispatchTest() : m_pair(TestSupport::Transport::Tcp, std::string(), ReceiverDispatch::ReceiverPools) {}

    ~SessionDispatchTest() override
    {
        for (const TestSessionPtr& session : m_sessions)
            session->gate.open();
        for (const Ice::AsyncResultPtr& held : m_held)
            held->waitForCompleted();
        for (const TestSessionPtr& session : m_sessions) {
            session->destroy();
            session->removeAdapter();
        }
    }

    // A new session on an adapter of its own, and the sender's proxy of it.
    ZyrCore::SessionIceIntfPrx addSession()
    {
        const std::string name = "Own" + std::to_string(m_sessions.size());
        const TestSessionPtr session = TestSession::create(m_pair.receiver(), nullptr);
        m_sessions.push_back(session);
        const Ice::ObjectPrx self = session->createServant("tcp -h 127.0.0.1 -p 0", name, name);
        return rehome<ZyrCore::SessionIceIntfPrx>(m_pair.sender(), self)->ice_twoway();
    }

    // Holds the dispatch thread of the session the proxy reaches.
    void hold(const TestSessionPtr& session, const ZyrCore::SessionIceIntfPrx& caller)
    {
        session->gate.arm();
        m_held.push_back(caller->begin_getSessionDescription());
        ASSERT_TRUE(session->gate.waitHeld());
    }

    LoopbackPair m_pair;
    std::vector<TestSessionPtr> m_sessions;
    std::vector<Ice::AsyncResultPtr> m_held;
};

} // namespace

TEST_F(SessionDispatchTest, calls_held_in_other_sessions_do_not_delay_a_sessions_call)
{
    // As many held sessions as the receiver's thread pools have threads: no
    // set of threads shared by the sessions (a pool, a dispatcher) is left.
    const int heldSessions = receiverPoolSize();
    for (int i = 0; i < heldSessions; ++i) {
        const ZyrCore::SessionIceIntfPrx caller = addSession();
        hold(m_sessions.back(), caller);
        ASSERT_FALSE(HasFatalFailure());
    }
    const ZyrCore::SessionIceIntfPrx free = addSession();
    // The bound only ends a call that would otherwise wait for the held ones.
    EXPECT_NO_THROW(free->ice_invocationTimeout(30000)->getSessionDescription());
}
