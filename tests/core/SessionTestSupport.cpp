/*
 * Gives tests two Ice communicators joined over loopback, and sessions whose calls can be counted,
 * stalled or made to fail. Requests to a TestSession arrive at its CountingServant, which raises
 * the session's counters or stops at its gate before the normal handling runs. The gate has to be
 * armed before the call that should stop is sent, and opened later, because a held call waits
 * without a time limit. RecordingDevice takes its state and failures from flags instead.
 */
#include "SessionTestSupport.h"

#include "IceProperties.h"
#include "WaitUntil.h"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace CoreTest {

bool waitUntil(const std::function<bool()>& cond, int timeoutMs)
{
    return TestSupport::waitUntil(cond, std::chrono::milliseconds(timeoutMs));
}

void DispatchGate::arm()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = true;
}

// One condition variable serves both directions: the notify here wakes waitHeld(), and the one in
// open() ends this wait. The wait gives up the mutex while it sleeps, which lets open() get in.
// Unarmed, the call goes straight through.
void DispatchGate::pass()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_armed)
        return;
    m_holding = true;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return !m_armed; });
    m_holding = false;
}

bool DispatchGate::waitHeld()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_holding; });
}

void DispatchGate::open()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = false;
    m_changed.notify_all();
}

namespace {

// Counts the mirroring requests, then lets the session handle them.
class CountingServant final : public ZyrCore::SessionIceImpl
{
public:
    explicit CountingServant(const IceUtil::Handle<TestSession>& session)
        : SessionIceImpl(session), m_test(session.get())
    {
    }

    void enable(const Ice::Current& current) override
    {
        // Counted before the handling, so a test that sees an effect of the request also sees its
        // count.
        ++m_test->enableCalls;
        SessionIceImpl::enable(current);
    }
    void disable(const Ice::Current& current) override
    {
        ++m_test->disableCalls;
        SessionIceImpl::disable(current);
    }
    bool isEnabled(const Ice::Current& current) override
    {
        ++m_test->isEnabledCalls;
        return SessionIceImpl::isEnabled(current);
    }
    std::string getSessionDescription(const Ice::Current& current) override
    {
        m_test->gate.pass();
        return SessionIceImpl::getSessionDescription(current);
    }

private:
    TestSession* m_test; // kept alive by the servant's session handle
};

} // namespace

TestSessionPtr TestSession::create(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter)
{
    // Ice handles count references inside the object, so the session must be held here before the
    // servant takes its own handle; one made and dropped in the constructor would delete the
    // session.
    TestSessionPtr session = new TestSession(communicator, adapter);
    session->setServant(new CountingServant(session));
    return session;
}

TestSession::TestSession(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter)
    : SessionIce(communicator, adapter), m_connectedSlot(this, &TestSession::onRemoteConnected)
{
    ZyrUtils::Connect(m_remoteConnectedSignal, m_connectedSlot);
}

RecordingDevice::RecordingDevice(const Ice::CommunicatorPtr& communicator, std::vector<std::string>* journal)
    : DeviceSessionIce(communicator, nullptr), m_journal(journal)
{
}

bool RecordingDevice::isConnected() const
{
    return fakeConnected;
}

bool RecordingDevice::isAlive()
{
    return fakeAlive;
}

void RecordingDevice::connect(ZyrCore::SessionIceIntfPrx remoteSession, Ice::ObjectAdapterPtr adapter,
                              std::string endpoints, std::string adapterName, std::string identity)
{
    if (failConnect)
        throw Ice::ConnectionRefusedException(__FILE__, __LINE__);
    DeviceSessionIce::connect(remoteSession, adapter, endpoints, adapterName, identity);
}

ZyrCore::SessionIceIntfPrx TestSession::selfOnewayProxy() const
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    return m_selfOnewayPrx;
}

Ice::Identity TestSession::servantIdentity() const
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    return m_identity;
}

bool TestSession::ownsAdapter() const
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    return m_ownsAdapter;
}

void RecordingDevice::destroy()
{
    // The id goes in first, so a refused teardown is journaled too. The base teardown is then
    // skipped, and a second destroy() adds the id again.
    m_journal->push_back(getSessionId());
    if (failDestroy)
        throw std::runtime_error("device refused to go");
    DeviceSessionIce::destroy();
}

namespace {

// The receiver's own property set, as its start-up builds it with every setting
// at its default.
Ice::PropertiesPtr receiverProperties()
{
    return Receiver::initIceProperties();
}

std::unique_ptr<TestSupport::TestCommunicator> receiverEnd(TestSupport::Transport transport,
                                                           ReceiverDispatch dispatch)
{
    std::vector<std::string> pools;
    // Each setting becomes one "name=value" string, so a server pool size of 4 is passed as
    // "Ice.ThreadPool.Server.Size=4". For IceDefaults the list stays empty.
    if (dispatch == ReceiverDispatch::ReceiverPools)
        for (const auto& pool : receiverProperties()->getPropertiesForPrefix("Ice.ThreadPool."))
            pools.push_back(pool.first + "=" + pool.second);
    return std::make_unique<TestSupport::TestCommunicator>(transport, pools);
}

} // namespace

int receiverPoolSize()
{
    return receiverProperties()->getPropertyAsInt("Ice.ThreadPool.Server.Size");
}

LoopbackPair::LoopbackPair(TestSupport::Transport transport, const std::string& senderEndpoints,
                           ReceiverDispatch dispatch)
    : m_receiver(receiverEnd(transport, dispatch)), m_sender(transport)
{
    // Only the sender gets a listening adapter here; it dispatches no requests until it is
    // activated below.
    m_senderAdapter = m_sender.get()->createObjectAdapterWithEndpoints(
        "Sender", senderEndpoints.empty() ? m_sender.loopbackEndpoints() : senderEndpoints);
    m_senderAdapter->activate();
}

} // namespace CoreTest
