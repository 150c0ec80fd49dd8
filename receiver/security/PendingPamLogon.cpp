#include "PendingPamLogon.h"

#include "Exception.h"
#include "Logger.h"
#include "PamConversation.h"
#include "QtString.h"
#include "SecretWipe.h"

#include <QThread>

#include <map>

namespace SecurityNS {

namespace {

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

// Sends answers as the reply of one request; a reply that cannot be sent is
// logged at DEBUG as failureLine.
void respond(const Receiver::AMD_IReceiverIntf_getPamResponsePtr& callback, const Ice::StringSeq& answers,
             const char* failureLine)
{
    try {
        callback->ice_response(answers);
    } catch (...) {
        ZLOG_DEBUG(failureLine);
    }
}

} // namespace

PendingPamLogon::PendingPamLogon(const Ice::Identity& receiverId) : m_receiverId(receiverId)
{
    // The thread first: a registered logon must be able to answer what reaches it.
    m_thread = std::thread(&PendingPamLogon::run, this);
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        if (r.logons.emplace(m_receiverId, this).second)
            return;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
        m_changed.notify_all();
    }
    m_thread.join();
    throw ZyrUtilities::Exception("PendingPamLogon::PendingPamLogon: a PAM logon is already outstanding.");
}

PendingPamLogon::~PendingPamLogon()
{
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        r.logons.erase(m_receiverId);
    }
    {
        // The logon is over: a prompt still being answered is answered for nobody.
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
        if (m_answerThread)
            m_answerThread->requestInterruption();
        m_changed.notify_all();
    }
    m_thread.join();
}

bool PendingPamLogon::enqueue(const Receiver::AMD_IReceiverIntf_getPamResponsePtr& callback,
                              const Receiver::PamMessageSequence& messages,
                              const std::shared_ptr<IPamResponder>& responder)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_queue.size() < maxWaitingRequests) {
            m_queue.push_back(Request{callback, messages, responder});
            m_changed.notify_all();
            return true;
        }
    }
    ZLOG_ERROR("PendingPamLogon::enqueue: refused a PAM request: " << maxWaitingRequests << " requests wait already.");
    return false;
}

void PendingPamLogon::run()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_answerThread = QThread::currentThread();
    }
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) {
                // The Qt object of this thread goes with the thread.
                m_answerThread = nullptr;
                return;
            }
            request = std::move(m_queue.front());
            m_queue.pop_front();
        }
        answer(request);
    }
}

bool PendingPamLogon::isOver()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_stopping;
}

void PendingPamLogon::answer(const Request& request)
{
    Ice::StringSeq answers;
    if (request.messages.size() > maxMessagesPerRequest) {
        ZLOG_ERROR("PendingPamLogon::answer: refused a PAM request of " << request.messages.size() << " messages.");
    } else {
        answers.reserve(request.messages.size());
        for (const Receiver::PamMessage& message : request.messages) {
            // Once the logon is over nobody is asked, and nothing goes back.
            if (isOver()) {
                for (std::string& text : answers)
                    SecretWipe::wipe(text);
                answers.clear();
                break;
            }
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
    respond(request.callback, answers, "ReceiverImpl::GetPamResponseThread::run: ice_response failed.");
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
            if (it->second->enqueue(callback, messages, responder))
                return;
        } else {
            ZLOG_WARN("PamConversation::getPamResponseAsync: refused: no PAM logon is outstanding for this receiver.");
        }
    }
    respond(callback, Ice::StringSeq(), "PamConversation::getPamResponseAsync: ice_response failed.");
}

} // namespace SecurityNS
