#pragma once

#include "ReceiverSession.h"
#include "TestSender.h"

#include <Ice/Communicator.h>

#include <chrono>
#include <functional>
#include <memory>

namespace SessionTest {

// The facade bound once per test program to a communicator made as the
// receiver makes its own: its Ice properties (ssl with anonymous DH, loopback
// default host, its thread pools) and its link set-up.
Ice::CommunicatorPtr facadeCommunicator();

// A session whose connect steps a test drives directly.
class LinkedSession final : public Receiver::ReceiverSession
{
public:
    LinkedSession() : Receiver::ReceiverSession(nullptr, "ReceiverSession") {}
    using Receiver::ReceiverSession::cleanFailedConnect;
    using Receiver::ReceiverSession::linkToSender;
    using Receiver::ReceiverSession::m_connectionStatusPeriodMs;
    using Receiver::ReceiverSession::m_copyRateClock;
    using Receiver::ReceiverSession::m_displayEnumerator;
    using Receiver::ReceiverSession::pairDeviceFactory;
    using Receiver::ReceiverSession::postCustomEvent;
    using Receiver::ReceiverSession::setSenderAddress;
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
