#pragma once

#include "IPamResponder.h"

#include <IReceiverIntf.h>

#include <Ice/Identity.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class QThread;

namespace SecurityNS {

// One outstanding PAM logon of one receiver callback object: it exists while the
// connect thread waits in authenticatePam. While it exists, getPamResponse
// requests for that object are accepted (PamConversation) and answered in arrival
// order on the logon's own answer thread, the only thread the conversation uses;
// at most maxWaitingRequests wait behind the one being answered.
//
// When the logon ends, however authenticatePam ended (the sender's status, the
// proxy's time-out, a connection cut by the stop of the connect), the prompt its
// answer thread may wait in is given up (the thread is asked to interrupt, which
// ends a hand-over of a prompt to the GUI thread) and nobody is asked any more:
// the connect thread never waits for a prompt.
//
// Threads: constructed and destroyed on the connect thread; requests arrive on
// Ice dispatch threads. The destructor answers requests still queued with no
// answers and joins the answer thread.
class PendingPamLogon final
{
public:
    // Requests that may wait behind the one being answered. A sender asks one
    // request at a time; more waiting is a sender out of step.
    static constexpr std::size_t maxWaitingRequests = 8;

    // Registers the logon for receiverId; throws ZyrUtilities::Exception when one is
    // already outstanding for it, and passes on the failure to make its thread.
    explicit PendingPamLogon(const Ice::Identity& receiverId);
    ~PendingPamLogon();
    PendingPamLogon(const PendingPamLogon&) = delete;
    PendingPamLogon& operator=(const PendingPamLogon&) = delete;

    // Queues one request; false, with an ERROR line, when maxWaitingRequests wait
    // already (the caller then answers it). Any thread.
    bool enqueue(const Receiver::AMD_IReceiverIntf_getPamResponsePtr& callback,
                 const Receiver::PamMessageSequence& messages, const std::shared_ptr<IPamResponder>& responder);

private:
    struct Request
    {
        Receiver::AMD_IReceiverIntf_getPamResponsePtr callback;
        Receiver::PamMessageSequence messages;
        std::shared_ptr<IPamResponder> responder;
    };

    void run();
    void answer(const Request& request);
    bool isOver();

    Ice::Identity m_receiverId;
    std::mutex m_lock; // guards what follows, up to m_thread
    std::condition_variable m_changed;
    std::deque<Request> m_queue;
    bool m_stopping = false;
    // The Qt object of the answer thread while it runs; null before and after.
    QThread* m_answerThread = nullptr;
    std::thread m_thread;
};

} // namespace SecurityNS
