#pragma once

#include "ReceiverSession.h"
#include "SessionIce.h"
#include "TestSender.h"

#include <VirtualChannelSessionIntf.h>

#include <Ice/Communicator.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace SessionTest {

// The facade bound once per test program to a communicator made as the
// receiver makes its own: its Ice properties (ssl with anonymous DH, loopback
// default host, its thread pools) and its link set-up.
Ice::CommunicatorPtr facadeCommunicator();

// A session whose connect steps a test drives directly.
class LinkedSession : public Receiver::ReceiverSession
{
public:
    LinkedSession() : Receiver::ReceiverSession(nullptr, "ReceiverSession") {}
    using Receiver::ReceiverSession::cleanFailedConnect;
    using Receiver::ReceiverSession::linkToSender;
    using Receiver::ReceiverSession::receiverImpl;
    using Receiver::ReceiverSession::pairDeviceFactory;
    using Receiver::ReceiverSession::postCustomEvent;
    using Receiver::ReceiverSession::setSenderAddress;
};

// A plug-in channel object with a chosen id and type, for the session's registry.
class FakeChannel final : public ZyrCore::VirtualChannelSessionIntf, public ZyrCore::SessionIce
{
public:
    FakeChannel(const std::string& id, const std::string& type)
        : SessionIce(facadeCommunicator(), nullptr), m_type(type)
    {
        m_sessionId = id;
    }
    std::string getType() const override { return m_type; }
    void sendMsgAsync(const std::vector<char>&) override {}
    void sendMsgSync(const std::vector<char>& message, std::vector<char>& reply) override { reply = message; }
    void addPluginVirtualChannel(boost::shared_ptr<ZyrPlugin::IVirtualChannel>) override {}
    void readyToSend() override {}
    void notifyReadyToSend() override {}
    bool isReadyToSend() const override { return false; }

private:
    std::string m_type;
};

// A listener of the plug-in channels' removal announcements that refuses (throws
// at) the one of the given number, counting from 1.
struct RemovalRefuser
{
    explicit RemovalRefuser(int refusedCall) : refused(refusedCall) {}
    void removed(const std::string&)
    {
        if (++calls == refused)
            throw std::runtime_error("refused");
    }
    int refused;
    int calls = 0;
};

// Polls cond every few milliseconds up to timeout (TestSupport::waitUntil).
bool waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// A started test sender with the given script and options.
std::unique_ptr<TestPeer::TestSender> startSender(const TestPeer::SenderScript& script = TestPeer::SenderScript(),
                                                  const TestPeer::SenderOptions& options = TestPeer::SenderOptions());

// Links session to sender and runs the GUI-thread connected step.
void connectTo(LinkedSession& session, TestPeer::TestSender& sender);
// The same with the device factory paired with the sender's, as a connect does.
void connectWithDevices(LinkedSession& session, TestPeer::TestSender& sender);

} // namespace SessionTest
