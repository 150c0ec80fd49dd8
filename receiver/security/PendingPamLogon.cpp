#include "PendingPamLogon.h"

#include "Exception.h"
#include "Logger.h"
#include "PamConversation.h"
#include "QtString.h"
#include "SecretWipe.h"

#include <Ice/LocalException.h>
#include <Ice/Proxy.h>

#include <chrono>
#include <map>

namespace SecurityNS {

namespace {

using Clock = std::chrono::steady_clock;

// More messages than a PAM conversation puts in one call (Linux-PAM's limit).
const std::size_t maxMessagesPerRequest = 32;

// The outstanding logons by the identity of the receiver object they serve.
struct Registry
{
    std::mutex lock;
    std::map<Ice::Identity, PendingPamLogon*> logons;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

// What the connect thread, the answer thread and Ice's completion callback share.
struct PendingPamLogon::State
{
    std::mutex lock;
    std::condition_variable changed;
    bool completed = false;        // authenticatePam has answered (or failed)
    int busy = 0;                  // requests queued or being answered
    Clock::time_point lastActivity = Clock::now();
};

namespace {

// Ice's completion callback of authenticatePam: wakes the waiting connect thread.
class CompletionWaiter final : public IceUtil::Shared
{
public:
    explicit CompletionWaiter(std::shared_ptr<PendingPamLogon::State> state) : m_state(std::move(state)) {}

    void completed(const Ice::AsyncResultPtr&)
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->completed = true;
        m_state->changed.notify_all();
    }

private:
    std::shared_ptr<PendingPamLogon::State> m_state;
};

} // namespace

PendingPamLogon::PendingPamLogon(const Ice::Identity& receiverId) : m_receiverId(receiverId), m_state(std::make_shared<State>())
{
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (!r.logons.emplace(m_receiverId, this).second)
            throw ZyrUtilities::Exception("PendingPamLogon::PendingPamLogon: a PAM logon is already outstanding.");
    }
    m_thread = std::thread(&PendingPamLogon::run, this);
}

PendingPamLogon::~PendingPamLogon()
{
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        r.logons.erase(m_receiverId);
    }
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        m_stopping = true;
        m_state->changed.notify_all();
    }
    m_thread.join();
}

SecurityStatus PendingPamLogon::authenticate(const ISenderSecurityIntfPrx& security, const std::string& contextId,
                                      int idleLimitMs)
{
    // No invocation time-out of its own: the idle limit below ends a dead conversation.
    const ISenderSecurityIntfPrx proxy = ISenderSecurityIntfPrx::uncheckedCast(security->ice_invocationTimeout(-1));
    const IceUtil::Handle<CompletionWaiter> waiter = new CompletionWaiter(m_state);
    const Ice::AsyncResultPtr call =
        proxy->begin_authenticatePam(contextId, m_receiverId, Ice::newCallback(waiter, &CompletionWaiter::completed));

    const auto idleLimit = std::chrono::milliseconds(idleLimitMs);
    bool idle = false;
    {
        std::unique_lock<std::mutex> lock(m_state->lock);
        m_state->lastActivity = Clock::now();
        while (!m_state->completed) {
            if (m_state->busy > 0) {
                m_state->changed.wait(lock);
                continue;
            }
            const Clock::time_point deadline = m_state->lastActivity + idleLimit;
            if (Clock::now() >= deadline) {
                idle = true;
                break;
            }
            m_state->changed.wait_until(lock, deadline);
        }
    }
    if (idle) {
        call->cancel();
        ZLOG_DEBUG("PendingPamLogon::authenticate: the PAM conversation was idle for " << idleLimitMs << " ms.");
        throw Ice::InvocationTimeoutException(__FILE__, __LINE__);
    }
    return proxy->end_authenticatePam(call);
}

void PendingPamLogon::enqueue(const Receiver::AMD_IReceiverIntf_getPamResponsePtr& callback,
                              const Receiver::PamMessageSequence& messages,
                              const std::shared_ptr<IPamResponder>& responder)
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_queue.push_back(Request{callback, messages, responder});
    ++m_state->busy;
    m_state->lastActivity = Clock::now();
    m_state->changed.notify_all();
}

void PendingPamLogon::run()
{
    for (;;) {
        Request request;
        bool stopping = false;
        {
            std::unique_lock<std::mutex> lock(m_state->lock);
            m_state->changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            request = std::move(m_queue.front());
            m_queue.pop_front();
            stopping = m_stopping;
        }
        if (stopping)
            request.messages.clear(); // the logon is over: nobody is asked any more
        answer(request);
        request = Request(); // the responder goes with its request
        std::lock_guard<std::mutex> guard(m_state->lock);
        --m_state->busy;
        m_state->lastActivity = Clock::now();
        m_state->changed.notify_all();
    }
}

void PendingPamLogon::answer(const Request& request)
{
    Ice::StringSeq answers;
    if (request.messages.size() > maxMessagesPerRequest) {
        ZLOG_ERROR("PendingPamLogon::answer: refused a PAM request of " << request.messages.size() << " messages.");
    } else {
        answers.reserve(request.messages.size());
        for (const Receiver::PamMessage& message : request.messages) {
            std::string response;
            try {
                request.responder->getPamResponse(message, response);
            } catch (const std::exception& e) {
                ZLOG_ERROR("PendingPamLogon::answer: the prompt failed: " << ZyrUtilities::utf8(e.what()));
                SecretWipe::wipe(response);
            } catch (...) {
                ZLOG_ERROR("PendingPamLogon::answer: the prompt failed.");
                SecretWipe::wipe(response);
            }
            // A prompt always gets its entry, empty or not, so that no answer
            // lands on another prompt; an error or information text only when
            // it was answered.
            const bool prompt =
                message.style == Receiver::PamMessagePromptEchoOff || message.style == Receiver::PamMessagePromptEchoOn;
            if (prompt || !response.empty())
                answers.push_back(response);
            SecretWipe::wipe(response);
        }
    }
    try {
        request.callback->ice_response(answers);
    } catch (...) {
        ZLOG_DEBUG("ReceiverImpl::GetPamResponseThread::run: ice_response failed.");
    }
    for (std::string& text : answers)
        SecretWipe::wipe(text);
}

void PamConversation::getPamResponseAsync(const Receiver::AMD_IReceiverIntf_getPamResponsePtr& callback,
                                          const Receiver::PamMessageSequence& messages,
                                          const Ice::Current& current,
                                          const std::shared_ptr<IPamResponder>& responder)
{
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        const auto it = r.logons.find(current.id);
        if (it != r.logons.end()) {
            it->second->enqueue(callback, messages, responder);
            return;
        }
    }
    ZLOG_WARN("PamConversation::getPamResponseAsync: refused: no PAM logon is outstanding for this receiver.");
    try {
        callback->ice_response(Ice::StringSeq());
    } catch (...) {
        ZLOG_DEBUG("PamConversation::getPamResponseAsync: ice_response failed.");
    }
}

} // namespace SecurityNS
