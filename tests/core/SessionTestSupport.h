#pragma once

#include "CSlot.h"
#include "DeviceSessionIce.h"
#include "DeviceSessionIceImpl.h"
#include "SessionIce.h"
#include "SessionIceImpl.h"
#include "TestCommunicator.h"

#include <Ice/Ice.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace CoreTest {

// The same proxy on another communicator, as if it had come over the wire.
template <class Prx>
Prx rehome(const Ice::CommunicatorPtr& communicator, const Ice::ObjectPrx& proxy)
{
    return Prx::uncheckedCast(communicator->stringToProxy(proxy->ice_toString()));
}

// Polls cond every few milliseconds for up to timeoutMs; true once it holds.
bool waitUntil(const std::function<bool()>& cond, int timeoutMs = 5000);

// Holds a servant's dispatch thread, and with it every later call that thread
// would dispatch: the test arms the gate, sends a call that passes it, waits
// until that call is held, and opens the gate when the held calls may go on.
// pass() runs on the dispatch thread, the rest on the test's thread.
class DispatchGate
{
public:
    void arm();
    // Called by the servant: waits while the gate is armed.
    void pass();
    // True once a call waits at the gate (false after a generous bound).
    bool waitHeld();
    void open();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_holding = false;
};

// A plain session object with a servant that counts the enable, disable and
// isEnabled requests it receives before handing them on, and holds its
// dispatch at `gate` in getSessionDescription.
class TestSession final : public ZyrCore::SessionIce
{
public:
    static IceUtil::Handle<TestSession> create(const Ice::CommunicatorPtr& communicator,
                                               const Ice::ObjectAdapterPtr& adapter);

    // What the session holds of its own servant (copies, under its mutex).
    ZyrCore::SessionIceIntfPrx selfOnewayProxy() const;
    Ice::Identity servantIdentity() const;
    bool ownsAdapter() const;

    std::atomic<int> enableCalls{0};
    std::atomic<int> disableCalls{0};
    std::atomic<int> isEnabledCalls{0};
    std::atomic<int> connectedSignals{0};
    DispatchGate gate;

private:
    TestSession(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter);
    void onRemoteConnected() { ++connectedSignals; }

    ZyrUtils::CSlot<TestSession> m_connectedSlot;
};
typedef IceUtil::Handle<TestSession> TestSessionPtr;

// A device session whose liveness, traffic and teardown the test controls and
// records: destroy() appends the session's id to a shared journal, and may throw;
// its pairing may fail as an unreachable peer's does.
class RecordingDevice final : public ZyrCore::DeviceSessionIce
{
public:
    RecordingDevice(const Ice::CommunicatorPtr& communicator, std::vector<std::string>* journal);

    bool isConnected() const override;
    bool isAlive() override;
    long long getBytesSent() const override { return bytes; }
    long long getBytesReceived() const override { return 2 * bytes; }
    void destroy() override;
    using DeviceSessionIce::connect;
    void connect(ZyrCore::SessionIceIntfPrx remoteSession, Ice::ObjectAdapterPtr adapter, std::string endpoints,
                 std::string adapterName, std::string identity) override;

    bool fakeConnected = false;
    bool failConnect = false;
    bool fakeAlive = false;
    bool failDestroy = false;
    long long bytes = 0;

private:
    std::vector<std::string>* m_journal;
};
typedef IceUtil::Handle<RecordingDevice> RecordingDevicePtr;

// How the "receiver" side reads and runs calls: with Ice's default thread
// pools (one thread each), or as the receiver program does (its own thread
// pools: four threads each, each connection's messages one at a time).
enum class ReceiverDispatch
{
    IceDefaults,
    ReceiverPools
};

// The two sides of a link on loopback: a "receiver" communicator and a "sender"
// communicator with a listening adapter, both over the same transport.
class LoopbackPair
{
public:
    explicit LoopbackPair(TestSupport::Transport transport,
                          const std::string& senderEndpoints = std::string(),
                          ReceiverDispatch dispatch = ReceiverDispatch::IceDefaults);

    const Ice::CommunicatorPtr& receiver() const { return m_receiver->get(); }
    const Ice::CommunicatorPtr& sender() const { return m_sender.get(); }
    const Ice::ObjectAdapterPtr& senderAdapter() const { return m_senderAdapter; }

private:
    std::unique_ptr<TestSupport::TestCommunicator> m_receiver;
    TestSupport::TestCommunicator m_sender;
    Ice::ObjectAdapterPtr m_senderAdapter;
};

// Threads in each of the receiver's Ice thread pools (its own property set).
int receiverPoolSize();

} // namespace CoreTest
