#pragma once

#include <Ice/Instrumentation.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace Utilities {

// The byte-count hook of the main communicator: Ice reports every transfer on
// every connection to it, and it adds the counts to two process-wide counters that
// the per-session statistics drain (VRXStatistics). Install it before the
// communicator is created: initData.observer = new Utilities::VRXIceStats;
// Ice calls it on its client and server threads at any time; the counters are
// atomic, so nothing is lost or counted twice. The communicator owns the hook.
class VRXIceStats final : public Ice::Instrumentation::CommunicatorObserver
{
public:
    VRXIceStats();
    ~VRXIceStats() override;

    // The counting operations; the protocol is not looked at.
    static void bytesSent(const std::string& protocol, int num);
    static void bytesReceived(const std::string& protocol, int num);

    // Takes the bytes counted since the last take and sets the counter to 0
    // (one atomic exchange). Called by VRXStatistics.
    static std::int64_t takeBytesSent();
    static std::int64_t takeBytesReceived();

    // Ice::Instrumentation::CommunicatorObserver: only connections are observed.
    Ice::Instrumentation::ObserverPtr getConnectionEstablishmentObserver(const Ice::EndpointPtr&,
                                                                       const std::string&) override;
    Ice::Instrumentation::ObserverPtr getEndpointLookupObserver(const Ice::EndpointPtr&) override;
    Ice::Instrumentation::ConnectionObserverPtr
    getConnectionObserver(const Ice::ConnectionInfoPtr& info, const Ice::EndpointPtr& endpoint,
                          Ice::Instrumentation::ConnectionState state,
                          const Ice::Instrumentation::ConnectionObserverPtr& old) override;
    Ice::Instrumentation::ThreadObserverPtr
    getThreadObserver(const std::string&, const std::string&, Ice::Instrumentation::ThreadState,
                      const Ice::Instrumentation::ThreadObserverPtr&) override;
    Ice::Instrumentation::InvocationObserverPtr
    getInvocationObserver(const Ice::ObjectPrx&, const std::string&, const Ice::Context&) override;
    Ice::Instrumentation::DispatchObserverPtr getDispatchObserver(const Ice::Current&, Ice::Int) override;
    void setObserverUpdater(const Ice::Instrumentation::ObserverUpdaterPtr&) override;

private:
    // 64-bit, so that a slow drain cannot wrap them.
    static std::atomic<std::int64_t> m_vrxBytesSent;
    static std::atomic<std::int64_t> m_vrxBytesReceived;

    Ice::Instrumentation::ConnectionObserverPtr m_connectionObserver;
};

} // namespace Utilities
