#pragma once

#include <Ice/Instrumentation.h>

#include <functional>

namespace Receiver {

// The communicator's observer in front of another: every connection gets a
// ConnectionReadObserver, which counts what Ice reads on it for the
// dispatcher and passes everything on to the other observer's observer of
// that connection; all else goes to the other observer unchanged. Ice 3.7 does
// not tell a dispatcher how large a call's message is; its observers see
// every byte read.
//
// Ice takes its observer updater back (setObserverUpdater with null) as the
// communicator is destroyed, once its connections are finished and before its
// threads end: then endNotice runs, so that the dispatcher's threads end with
// the communicator's rather than at the process's exit.
//
// Threads: Ice calls it on its own threads at any time. Ownership: the
// communicator holds it (InitializationData::observer).
class ReadCountingObserver final : public Ice::Instrumentation::CommunicatorObserver
{
public:
    // inner may be null. closingNotice: see ConnectionReadObserver. endNotice
    // runs on the thread that destroys the communicator.
    ReadCountingObserver(const Ice::Instrumentation::CommunicatorObserverPtr& inner,
                         std::function<void()> closingNotice, std::function<void()> endNotice);

    Ice::Instrumentation::ObserverPtr
    getConnectionEstablishmentObserver(const Ice::EndpointPtr& endpoint,
                                       const std::string& connector) override;
    Ice::Instrumentation::ObserverPtr
    getEndpointLookupObserver(const Ice::EndpointPtr& endpoint) override;
    Ice::Instrumentation::ConnectionObserverPtr
    getConnectionObserver(const Ice::ConnectionInfoPtr& info, const Ice::EndpointPtr& endpoint,
                          Ice::Instrumentation::ConnectionState state,
                          const Ice::Instrumentation::ConnectionObserverPtr& old) override;
    Ice::Instrumentation::ThreadObserverPtr
    getThreadObserver(const std::string& parent, const std::string& id,
                      Ice::Instrumentation::ThreadState state,
                      const Ice::Instrumentation::ThreadObserverPtr& old) override;
    Ice::Instrumentation::InvocationObserverPtr
    getInvocationObserver(const Ice::ObjectPrx& proxy, const std::string& operation,
                          const Ice::Context& context) override;
    Ice::Instrumentation::DispatchObserverPtr getDispatchObserver(const Ice::Current& current,
                                                                  Ice::Int size) override;
    void setObserverUpdater(const Ice::Instrumentation::ObserverUpdaterPtr& updater) override;

private:
    const Ice::Instrumentation::CommunicatorObserverPtr m_inner;
    const std::function<void()> m_closingNotice;
    const std::function<void()> m_endNotice;
};

} // namespace Receiver
