#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <mutex>
#include <vector>

using namespace CoreTest;

namespace {

// A sender's session that mirrors switches in the plain form, as a sender we
// do not build may: a switch that changes its flag goes to the other side
// one-way; the other side's switch sets the flag and, for an echoing peer, goes
// back when it changed the flag. Paired passively; counts the enable, disable
// and isEnabled requests it gets, and holds its dispatch at `gate` in
// getSessionDescription.
class PlainPeer final : public ZyrCore::SessionIceIntf
{
public:
    explicit PlainPeer(bool echoes) : m_echoes(echoes) {}

    // A switch of the sender's own, on the test's thread.
    void switchTo(bool enabled)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_enabled == enabled)
            return;
        m_enabled = enabled;
        send(enabled);
    }
    bool flag()
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_enabled;
    }
    // Two-way, over the pair's connection.
    ZyrCore::SessionIceIntfPrx towardsOther()
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_other ? m_other->ice_twoway() : nullptr;
    }

    std::atomic<int> calls{0};
    DispatchGate gate;

    std::string getSessionName(const Ice::Current&) override { return "PlainPeer"; }
    std::string getSessionId(const Ice::Current&) override { return "plain-peer"; }
    std::string getSessionDescription(const Ice::Current&) override
    {
        gate.pass();
        return std::string();
    }
    void enable(const Ice::Current&) override { take(true); }
    void disable(const Ice::Current&) override { take(false); }
    bool isEnabled(const Ice::Current&) override
    {
        ++calls;
        return flag();
    }
    void connectRemoteSession(const Ice::Identity& identity, const Ice::Current& current) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_other = ZyrCore::SessionIceIntfPrx::uncheckedCast(
            current.con->createProxy(identity)->ice_oneway());
    }
    void connectRemoteSessionAsProxy(const ZyrCore::SessionIceIntfPrx&,
                                     const Ice::Current&) override
    {}
    void disconnectRemoteSession(const Ice::Current&) override {}

private:
    void take(bool enabled)
    {
        ++calls;
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_enabled == enabled)
            return;
        m_enabled = enabled;
        if (m_echoes)
            send(enabled);
    }
    void send(bool enabled)
    {
        if (enabled)
            m_other->enable();
        else
            m_other->disable();
    }

    const bool m_echoes;
    std::recursive_mutex m_mutex;
    bool m_enabled = true;
    ZyrCore::SessionIceIntfPrx m_other;
};
typedef IceUtil::Handle<PlainPeer> PlainPeerPtr;

// One end of the pair as the table drives it.
class End
{
public:
    virtual ~End() = default;
    virtual void switchTo(bool enabled) = 0;
    virtual bool flag() = 0;
    // The enable, disable and isEnabled requests this end has received.
    virtual int calls() = 0;
    virtual DispatchGate& gate() = 0;
    // Two-way, over the pair's connection, to the other end.
    virtual ZyrCore::SessionIceIntfPrx towardsOther() = 0;
};

class OurEnd final : public End
{
public:
    explicit OurEnd(const TestSessionPtr& session) : m_session(session) {}
    void switchTo(bool enabled) override
    {
        if (enabled)
            m_session->enable();
        else
            m_session->disable();
    }
    bool flag() override { return m_session->isEnabled(); }
    int calls() override
    {
        return m_session->enableCalls + m_session->disableCalls + m_session->isEnabledCalls;
    }
    DispatchGate& gate() override { return m_session->gate; }
    ZyrCore::SessionIceIntfPrx towardsOther() override { return m_session->getRemoteTwowayProxy(); }

private:
    TestSessionPtr m_session;
};

class PlainEnd final : public End
{
public:
    explicit PlainEnd(const PlainPeerPtr& peer) : m_peer(peer) {}
    void switchTo(bool enabled) override { m_peer->switchTo(enabled); }
    bool flag() override { return m_peer->flag(); }
    int calls() override { return m_peer->calls; }
    DispatchGate& gate() override { return m_peer->gate; }
    ZyrCore::SessionIceIntfPrx towardsOther() override { return m_peer->towardsOther(); }

private:
    PlainPeerPtr m_peer;
};

enum class PeerKind
{
    Echoing,
    NotEchoing,
    Ours
};

const char* peerName(PeerKind kind)
{
    switch (kind) {
    case PeerKind::Echoing:
        return "echoing_peer";
    case PeerKind::NotEchoing:
        return "peer_without_echo";
    case PeerKind::Ours:
        return "our_own_session";
    }
    return "";
}

// Hold or Release an end's dispatch; switch an end On or Off; Settle lets
// every call in flight arrive before the next step.
enum Step
{
    HoldOurs,
    HoldPeer,
    ReleaseOurs,
    ReleasePeer,
    OursOn,
    OursOff,
    PeerOn,
    PeerOff,
    Settle
};

enum Outcome
{
    EitherValue,
    BothOn,
    BothOff
};

struct Interleaving
{
    const char* name;
    std::vector<Step> steps;
    // Where no switch crossed another, the last one holds.
    Outcome outcome;
};

const Interleaving kInterleavings[] = {
    {"peer_disables_while_ours_switches_off_and_on",
     {HoldPeer, OursOff, OursOn, PeerOff, ReleasePeer},
     EitherValue},
    {"peer_disables_between_our_two_switches",
     {HoldPeer, OursOff, PeerOff, OursOn, ReleasePeer},
     EitherValue},
    {"ours_disables_while_peer_switches_off_and_on",
     {HoldOurs, PeerOff, PeerOn, OursOff, ReleaseOurs},
     EitherValue},
    {"both_switch_off_and_on_at_once",
     {HoldOurs, HoldPeer, OursOff, OursOn, PeerOff, PeerOn, ReleasePeer, ReleaseOurs},
     EitherValue},
    {"both_disable_and_peer_enables_again",
     {HoldOurs, HoldPeer, OursOff, PeerOff, PeerOn, ReleaseOurs, ReleasePeer},
     EitherValue},
    {"both_enable_at_once",
     {OursOff, Settle, HoldOurs, HoldPeer, OursOn, PeerOn, ReleasePeer, ReleaseOurs},
     BothOn},
    {"ours_disables_before_the_peer_reads", {HoldPeer, OursOff, ReleasePeer}, BothOff},
    {"ours_switches_twice_before_the_peer_reads", {HoldPeer, OursOff, OursOn, ReleasePeer}, BothOn},
    {"peer_switches_twice_before_ours_reads", {HoldOurs, PeerOff, PeerOn, ReleaseOurs}, BothOn},
    {"peer_switch_after_a_quiet_moment_holds", {OursOff, Settle, PeerOn}, BothOn},
    {"our_switch_after_a_quiet_moment_holds", {PeerOff, Settle, OursOn}, BothOn},
};

struct Case
{
    Interleaving interleaving;
    PeerKind peer;
    // ReceiverPools: our side reads and runs as the receiver program does, on
    // its thread pools, the answer to its question after the peer's calls read
    // before it on the same connection.
    ReceiverDispatch dispatch;
};

std::string caseName(const Case& c)
{
    return std::string(c.interleaving.name) + "__" + peerName(c.peer) +
           (c.dispatch == ReceiverDispatch::ReceiverPools ? "__receiver_pools" : "");
}

void PrintTo(const Case& c, std::ostream* out)
{
    *out << caseName(c);
}

// Our session, active as the receiver's are, paired with a peer of each kind
// on the core tests' loopback pair.
class SwitchCrossingTest : public ::testing::TestWithParam<Case>
{
protected:
    SwitchCrossingTest() : m_pair(TestSupport::Transport::Tcp, std::string(), GetParam().dispatch)
    {
        Ice::ObjectPrx peerProxy;
        if (GetParam().peer == PeerKind::Ours) {
            m_peerSession = TestSession::create(m_pair.sender(), m_pair.senderAdapter());
            peerProxy = m_peerSession->createServant("", "Sender", "peer-session");
            m_peer = std::make_unique<OurEnd>(m_peerSession);
        } else {
            m_plainPeer = new PlainPeer(GetParam().peer == PeerKind::Echoing);
            peerProxy = m_pair.senderAdapter()->addWithUUID(m_plainPeer);
            m_peer = std::make_unique<PlainEnd>(m_plainPeer);
        }
        m_session = TestSession::create(m_pair.receiver(), nullptr);
        m_session->connect(rehome<ZyrCore::SessionIceIntfPrx>(m_pair.receiver(), peerProxy),
                           nullptr, "", "Ours", "ours");
        m_ours = std::make_unique<OurEnd>(m_session);
    }

    ~SwitchCrossingTest() override
    {
        m_ours->gate().open();
        m_peer->gate().open();
        for (const Ice::AsyncResultPtr& held : m_held)
            held->waitForCompleted();
        m_session->destroy();
        if (m_peerSession)
            m_peerSession->destroy();
    }

    // Holds end's dispatch thread with a call from the other end.
    void hold(End& end, End& other)
    {
        end.gate().arm();
        m_held.push_back(other.towardsOther()->begin_getSessionDescription());
        ASSERT_TRUE(end.gate().waitHeld());
    }

    // A round trip each way; repeated until a pair of them saw no request
    // handled on either end: then nothing is in flight and nothing more comes.
    // False when the ends go on calling each other.
    bool settle()
    {
        for (int round = 0; round < 50; ++round) {
            const int before = m_ours->calls() + m_peer->calls();
            m_ours->towardsOther()->getSessionId();
            m_peer->towardsOther()->getSessionId();
            if (m_ours->calls() + m_peer->calls() == before)
                return true;
        }
        return false;
    }

    void run(Step step)
    {
        switch (step) {
        case HoldOurs:
            return hold(*m_ours, *m_peer);
        case HoldPeer:
            return hold(*m_peer, *m_ours);
        case ReleaseOurs:
            return m_ours->gate().open();
        case ReleasePeer:
            return m_peer->gate().open();
        case OursOn:
            return m_ours->switchTo(true);
        case OursOff:
            return m_ours->switchTo(false);
        case PeerOn:
            return m_peer->switchTo(true);
        case PeerOff:
            return m_peer->switchTo(false);
        case Settle:
            ASSERT_TRUE(settle());
            return;
        }
    }

    LoopbackPair m_pair;
    TestSessionPtr m_peerSession;
    PlainPeerPtr m_plainPeer;
    std::unique_ptr<End> m_peer;
    TestSessionPtr m_session;
    std::unique_ptr<End> m_ours;
    std::vector<Ice::AsyncResultPtr> m_held;
};

} // namespace

TEST_P(SwitchCrossingTest, both_ends_agree_once_the_switching_stops_and_the_calls_end)
{
    // The peer has taken our pairing call.
    ASSERT_TRUE(waitUntil([&] { return bool(m_peer->towardsOther()); }));

    for (Step step : GetParam().interleaving.steps) {
        run(step);
        if (HasFatalFailure())
            return;
    }
    ASSERT_TRUE(settle()) << "the ends go on switching each other";
    EXPECT_EQ(m_ours->flag(), m_peer->flag());
    if (GetParam().interleaving.outcome != EitherValue) {
        EXPECT_EQ(m_ours->flag(), GetParam().interleaving.outcome == BothOn);
    }
}

namespace {

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (ReceiverDispatch dispatch : {ReceiverDispatch::IceDefaults, ReceiverDispatch::ReceiverPools})
        for (PeerKind peer : {PeerKind::Echoing, PeerKind::NotEchoing, PeerKind::Ours})
            for (const Interleaving& interleaving : kInterleavings)
                cases.push_back(Case{interleaving, peer, dispatch});
    return cases;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Interleavings, SwitchCrossingTest, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return caseName(info.param);
                         });
