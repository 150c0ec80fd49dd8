/*
 * Counts the bytes that Ice sends and receives, over every connection together. Ice asks
 * getConnectionObserver for an observer and gets the one shared ByteCountObserver; each transfer
 * it reports passes through bytesSent or bytesReceived into two static counters. The take
 * functions empty those counters for the statistics. The other observer getters return null, which
 * tells Ice not to observe those things.
 */
#include "VRXIceStats.h"

#include <Ice/Connection.h>

namespace Utilities {

std::atomic<std::int64_t> VRXIceStats::m_vrxBytesSent{0};
std::atomic<std::int64_t> VRXIceStats::m_vrxBytesReceived{0};

namespace {

// One observer serves every connection: it has no state of its own.
class ByteCountObserver final : public Ice::Instrumentation::ConnectionObserver
{
public:
    void attach() override {}
    void detach() override {}
    void failed(const std::string&) override {}

    void sentBytes(Ice::Int num) override { VRXIceStats::bytesSent(std::string(), num); }
    void receivedBytes(Ice::Int num) override { VRXIceStats::bytesReceived(std::string(), num); }
};

} // namespace

VRXIceStats::VRXIceStats() : m_connectionObserver(new ByteCountObserver) {}

VRXIceStats::~VRXIceStats() = default;

void VRXIceStats::bytesSent(const std::string&, int num)
{
    // Relaxed order is enough: the counter stands alone and no other data is published through it.
    m_vrxBytesSent.fetch_add(num, std::memory_order_relaxed);
}

void VRXIceStats::bytesReceived(const std::string&, int num)
{
    m_vrxBytesReceived.fetch_add(num, std::memory_order_relaxed);
}

std::int64_t VRXIceStats::takeBytesSent()
{
    // Reading and clearing in one step matters: with a load followed by a store of 0, bytes added
    // by an Ice thread in between would vanish.
    return m_vrxBytesSent.exchange(0, std::memory_order_relaxed);
}

std::int64_t VRXIceStats::takeBytesReceived()
{
    return m_vrxBytesReceived.exchange(0, std::memory_order_relaxed);
}

Ice::Instrumentation::ObserverPtr VRXIceStats::getConnectionEstablishmentObserver(const Ice::EndpointPtr&,
                                                                                 const std::string&)
{
    return nullptr;
}

Ice::Instrumentation::ObserverPtr VRXIceStats::getEndpointLookupObserver(const Ice::EndpointPtr&)
{
    return nullptr;
}

Ice::Instrumentation::ConnectionObserverPtr
VRXIceStats::getConnectionObserver(const Ice::ConnectionInfoPtr&, const Ice::EndpointPtr&,
                                   Ice::Instrumentation::ConnectionState,
                                   const Ice::Instrumentation::ConnectionObserverPtr&)
{
    // The previous observer is ignored, because there is just one to give.
    return m_connectionObserver;
}

Ice::Instrumentation::ThreadObserverPtr
VRXIceStats::getThreadObserver(const std::string&, const std::string&, Ice::Instrumentation::ThreadState,
                               const Ice::Instrumentation::ThreadObserverPtr&)
{
    return nullptr;
}

Ice::Instrumentation::InvocationObserverPtr
VRXIceStats::getInvocationObserver(const Ice::ObjectPrx&, const std::string&, const Ice::Context&)
{
    return nullptr;
}

Ice::Instrumentation::DispatchObserverPtr VRXIceStats::getDispatchObserver(const Ice::Current&, Ice::Int)
{
    return nullptr;
}

void VRXIceStats::setObserverUpdater(const Ice::Instrumentation::ObserverUpdaterPtr&) {}

} // namespace Utilities
