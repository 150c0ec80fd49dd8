/*
 * Plays the sender's side of a logon for tests: an Ice servant that notes calls as text lines and
 * answers from status queues the test filled beforehand. A typical operation appends its line
 * through record and then takes its answer from next. A PAM logon is completed from a thread of
 * its own, which first calls back the receiver. record and next both take m_lock, which is not
 * recursive, so their callers must not hold it. The PAM threads use this object's members, so
 * finish has to join them before the members go.
 */
#include "ScriptedSecurityService.h"

#include <Ice/LocalException.h>

namespace SecurityTest {

using namespace SecurityNS;

ScriptedSecurityService::~ScriptedSecurityService()
{
    // A std::thread destroyed while still joinable terminates the process. After an explicit
    // finish this second call finds m_threads empty and does nothing.
    finish();
}

void ScriptedSecurityService::finish()
{
    std::vector<std::thread> threads;
    {
        // Setting the flag and taking the threads under one lock lets a running conversation see
        // m_finishing at the end of its pass, and leaves nothing for a later call to join twice.
        std::lock_guard<std::mutex> guard(m_lock);
        m_finishing = true;
        threads.swap(m_threads);
    }
    // Joined without m_lock, because runPam needs it to store answers and to read m_finishing;
    // holding it here would deadlock.
    for (std::thread& thread : threads)
        thread.join();
}

std::vector<std::string> ScriptedSecurityService::calls()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
}

std::vector<std::string> ScriptedSecurityService::callNames()
{
    std::vector<std::string> names;
    // calls() returns a copy, so the loop runs without the lock. A line with no space, such as
    // "OpenContext", gives npos and is kept whole; "CloseContext ctx1" becomes "CloseContext".
    for (const std::string& line : calls())
        names.push_back(line.substr(0, line.find(' ')));
    return names;
}

std::vector<Ice::StringSeq> ScriptedSecurityService::pamAnswers()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pamAnswers;
}

void ScriptedSecurityService::record(const std::string& line)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(line);
}

SecurityStatus ScriptedSecurityService::next(std::deque<SecurityStatus>& statuses)
{
    // Popping under the lock gives concurrent calls different entries. With {LogonDenied, Success}
    // queued, the first call gets LogonDenied, the second Success, and later ones Success from the
    // empty queue.
    std::lock_guard<std::mutex> guard(m_lock);
    if (statuses.empty())
        return Success;
    const SecurityStatus status = statuses.front();
    statuses.pop_front();
    return status;
}

std::string ScriptedSecurityService::getId(const Ice::Current&)
{
    return "sender-1";
}

AuthenticationMethods ScriptedSecurityService::getSupportedAuthenticationMethods(const Ice::Current&)
{
    return methods;
}

SecurityStatus ScriptedSecurityService::OpenContext(std::string& contextId, const Ice::Current&)
{
    {
        // The counter is shared with OpenContext2, so the first context of either kind is "ctx1".
        // The id is assigned even when the scripted status is a failure. The block ends before
        // record, which locks again.
        std::lock_guard<std::mutex> guard(m_lock);
        contextId = "ctx" + std::to_string(++m_contexts);
    }
    record("OpenContext");
    return next(openStatus);
}

SecurityStatus ScriptedSecurityService::CloseContext(const std::string& contextId, const Ice::Current&)
{
    record("CloseContext " + contextId);
    return next(closeStatus);
}

SecurityStatus ScriptedSecurityService::AuthenticateWindowsCredentials(const std::string&, const ISecurityToken&,
                                                                       ISecurityToken&, const Ice::Current&)
{
    record("AuthenticateWindowsCredentials");
    // This logon has no script: it fails whatever loginStatus holds, and takes nothing from that
    // queue.
    return Failure2;
}

SecurityStatus ScriptedSecurityService::AuthenticateUserDomainPassword(const std::string& contextId,
                                                                       const std::string& userName,
                                                                       const std::string& domainName,
                                                                       const std::string& password,
                                                                       const Ice::Current&)
{
    record("AuthenticateUserDomainPassword " + contextId + " user=" + userName + " domain=" + domainName +
           " password=" + password);
    return next(loginStatus);
}

SecurityStatus ScriptedSecurityService::AuthenticateUsingReconnectInfo(const std::string& contextId,
                                                                       const std::string& reconnectInfo,
                                                                       const Ice::Current&)
{
    record("AuthenticateUsingReconnectInfo " + contextId + " " + reconnectInfo);
    // Thrown before next, so a dropped reconnect leaves loginStatus whole for the logon that
    // follows.
    if (reconnectThrows)
        throw Ice::UnknownLocalException(__FILE__, __LINE__, "connection dropped");
    return next(loginStatus);
}

SecurityStatus ScriptedSecurityService::authenticateUserNamePassword(const std::string& contextId,
                                                                     const std::string& userName,
                                                                     const std::string& password, const Ice::Current&)
{
    record("authenticateUserNamePassword " + contextId + " user=" + userName + " password=" + password);
    return next(loginStatus);
}

void ScriptedSecurityService::authenticatePam_async(const AMD_ISenderSecurityIntf_authenticatePamPtr& cb,
                                                    const std::string& contextId, const Ice::Identity& receiverId,
                                                    const Ice::Current&)
{
    record("authenticatePam " + contextId + " " + receiverId.name);
    // The status is taken at dispatch, not when the conversation ends, so a long conversation
    // cannot shift the answers of later logons.
    const SecurityStatus status = next(loginStatus);
    std::lock_guard<std::mutex> guard(m_lock);
    // std::thread copies its arguments, and runPam takes them by value, so cb and receiverId
    // outlive this dispatch. Adding under m_lock keeps m_threads consistent with the swap in
    // finish.
    m_threads.emplace_back(&ScriptedSecurityService::runPam, this, cb, receiverId, status);
}

void ScriptedSecurityService::runPam(AMD_ISenderSecurityIntf_authenticatePamPtr cb, Ice::Identity receiverId,
                                     SecurityStatus status)
{
    try {
        // Only the identity changes; the endpoints or connection of pamCallbackBase stay.
        // uncheckedCast makes no remote call, so an unreachable receiver shows up at
        // getPamResponse.
        const Receiver::IReceiverIntfPrx receiver =
            Receiver::IReceiverIntfPrx::uncheckedCast(pamCallbackBase->ice_identity(receiverId));
        for (bool again = true; again;) {
            bool refused = false;
            for (const Receiver::PamMessageSequence& batch : pamBatches) {
                Ice::StringSeq answers;
                receiver->getPamResponse(batch, answers);
                // No answers to a batch that asked something is a refusal; an empty batch has
                // nothing to answer and does not count. A refusal does not cut the pass short: the
                // remaining batches are still sent.
                refused = refused || (answers.empty() && !batch.empty());
                std::lock_guard<std::mutex> guard(m_lock);
                m_pamAnswers.push_back(answers);
            }
            std::lock_guard<std::mutex> guard(m_lock);
            // Decided once per pass, so the batches go out at least once even when finish has
            // already been called. Without pamKeepsAsking there is exactly one pass.
            again = pamKeepsAsking && !refused && !m_finishing;
        }
        cb->ice_response(status);
    } catch (const Ice::Exception& e) {
        // The guards in the try block are released during unwinding, so record can lock here. The
        // "pamFailed" line lands among the calls, and answering Failure2 keeps the logon from
        // waiting for a reply.
        record(std::string("pamFailed ") + e.ice_id());
        cb->ice_response(Failure2);
    }
}

SecurityStatus ScriptedSecurityService::authenticateAnonymous(const std::string& contextId, const Ice::Current&)
{
    record("authenticateAnonymous " + contextId);
    return next(loginStatus);
}

void ScriptedSecurityService::Authorize_async(const AMD_ISenderSecurityIntf_AuthorizePtr& cb,
                                              const std::string& contextId, const Ice::Current&)
{
    record("Authorize " + contextId);
    bool fail = false;
    {
        // Counted down under the lock but answered after it, since next locks too. With
        // authorizeIceFailures at 2, the first two calls fail and the third gets a status; failed
        // calls use up nothing from authorizeStatus.
        std::lock_guard<std::mutex> guard(m_lock);
        if (authorizeIceFailures > 0) {
            --authorizeIceFailures;
            fail = true;
        }
    }
    if (fail) {
        cb->ice_exception(Ice::UnknownLocalException(__FILE__, __LINE__, "authorize failed"));
        return;
    }
    // mainProxy goes out with whatever status is scripted, refusals included, so the receiver has
    // to judge by the status and not by the proxy.
    cb->ice_response(next(authorizeStatus), mainProxy);
}

SecurityStatus ScriptedSecurityService::changePassword(const std::string& contextId, const std::string& userName,
                                                       const std::string& domainName, const std::string& oldPassword,
                                                       const std::string& newPassword, const Ice::Current&)
{
    record("changePassword " + contextId + " user=" + userName + " domain=" + domainName + " old=" + oldPassword +
           " new=" + newPassword);
    return next(changeStatus);
}

void ScriptedSecurityService::enableStaticPort(const std::string& contextId, const Ice::Current&)
{
    // Recorded before the throw, so a test sees the call even when it fails.
    record("enableStaticPort " + contextId);
    if (enableStaticPortThrows)
        throw Ice::UnknownLocalException(__FILE__, __LINE__, "no static port");
}

void ScriptedSecurityService::registerReceiver(const std::string& contextId, const Ice::Identity& receiverId,
                                               const Ice::Current&)
{
    record("registerReceiver " + contextId + " " + receiverId.name);
}

void ScriptedSecurityService::registerReceiverAsProxy(const std::string& contextId,
                                                      const Receiver::IReceiverIntfPrx& receiver, const Ice::Current&)
{
    // A null proxy is written as "null", because calling ice_getIdentity through it would fail.
    record("registerReceiverAsProxy " + contextId + " " + (receiver ? receiver->ice_getIdentity().name : "null"));
}

SecurityStatus ScriptedSecurityService::OpenContext2(const std::string& authenticatorId, std::string& contextId,
                                                     const Ice::Current&)
{
    // Ice raises this exception for an operation a servant does not have. Thrown before counting
    // and recording, it leaves no line, and the next context opened still gets the number this one
    // would have had.
    if (openContext2Missing)
        throw Ice::OperationNotExistException(__FILE__, __LINE__);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        contextId = "ctx" + std::to_string(++m_contexts);
    }
    record("OpenContext2 " + authenticatorId);
    return next(openStatus);
}

void ScriptedSecurityService::getAvailableAuthenticatorPlugins(Ice::StringSeq& authenticatorIds, const Ice::Current&)
{
    // An empty list tells the receiver that no authenticator plugins are on offer.
    authenticatorIds.clear();
}

} // namespace SecurityTest
