#pragma once

#include "IPamResponder.h"

#include <IReceiverIntf.h>
#include <ISecurityIntf.h>

#include <Ice/Identity.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace SecurityNS {

// One outstanding PAM logon of one receiver callback object, from the call of
// authenticatePam to its answer. While it exists, getPamResponse requests for that
// object are accepted (PamConversation) and answered in arrival order on the
// logon's own answer thread, the only thread the conversation uses.
//
// The logon waits for the sender's status without a fixed invocation time-out: it
// gives up only when the conversation has been idle (no request pending or being
// answered) for idleLimitMs, so a conversation of many prompts is never cut short
// while each prompt still has its own dialog time-out.
//
// Threads: constructed, run and destroyed on the connect thread; requests arrive on
// Ice dispatch threads. The destructor answers requests still queued with no
// answers and joins the answer thread (which may wait for one open prompt).
class PendingPamLogon final
{
public:
    // Registers the logon for receiverId; throws ZyrUtilities::Exception when one is
    // already outstanding for it.
    explicit PendingPamLogon(const Ice::Identity& receiverId);
    ~PendingPamLogon();
    PendingPamLogon(const PendingPamLogon&) = delete;
    PendingPamLogon& operator=(const PendingPamLogon&) = delete;

    // Calls authenticatePam(contextId, receiverId) and returns the sender's status.
    // Ice failures pass on; an idle conversation ends with Ice::InvocationTimeoutException.
    SecurityStatus authenticate(const ISenderSecurityIntfPrx& security, const std::string& contextId,
                                int idleLimitMs);

    // Queues one request; any thread.
    void enqueue(const Receiver::AMD_IReceiverIntf_getPamResponsePtr& callback,
                 const Receiver::PamMessageSequence& messages, const std::shared_ptr<IPamResponder>& responder);

    struct State;

private:
    struct Request
    {
        Receiver::AMD_IReceiverIntf_getPamResponsePtr callback;
        Receiver::PamMessageSequence messages;
        std::shared_ptr<IPamResponder> responder;
    };

    void run();
    static void answer(const Request& request);

    Ice::Identity m_receiverId;
    std::shared_ptr<State> m_state;
    std::deque<Request> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace SecurityNS
