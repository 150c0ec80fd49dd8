/*
 * Runs the logon of a receiver, from opening a context to handing out the sender's main proxy.
 * open enters a context in the shared state, a successful logon marks it authenticated through
 * finish, Authorize looks for that mark, and CloseContext removes the entry. The script supplies
 * the accounts and can override the status of most operations. Checks and changes to a context
 * happen under the state's mutex, and the result is logged after it is released. Only the PAM
 * logon leaves the dispatch thread, because it has to call the receiver back and wait.
 */
#include "SecurityServant.h"

#include <Ice/Connection.h>
#include <Ice/Initialize.h>
#include <Ice/ObjectAdapter.h>
#include <IceUtil/UUID.h>

#include <algorithm>
#include <exception>
#include <thread>

namespace TestPeer {

namespace {

std::string statusText(SecurityNS::SecurityStatus status)
{
    // Logs carry the status as its number, not its name.
    return " -> " + std::to_string(static_cast<int>(status));
}

bool offers(const SecurityNS::AuthenticationMethods& methods, SecurityNS::AuthenticationMethod method)
{
    return std::find(methods.begin(), methods.end(), method) != methods.end();
}

} // namespace

SecurityServant::SecurityServant(SenderParts& parts) : m_parts(parts) {}

std::string SecurityServant::getId(const Ice::Current&)
{
    // The lambda returns by value, so the id is a copy that can be used after the read is over.
    const std::string id = m_parts.state.read([](const SenderState& s) { return s.script.senderId; });
    m_parts.state.log.add("Security.getId", id);
    return id;
}

SecurityNS::AuthenticationMethods SecurityServant::getSupportedAuthenticationMethods(const Ice::Current&)
{
    const SecurityNS::AuthenticationMethods methods =
        m_parts.state.read([](const SenderState& s) { return s.script.methods; });
    m_parts.state.log.add("Security.getSupportedAuthenticationMethods", joinedValues(methods));
    return methods;
}

// Does the work of both OpenContext calls. The operation's name is the key for a scripted status,
// decides whether the plug-in is checked and goes into the log, so it must match the name the
// script uses.
SecurityNS::SecurityStatus SecurityServant::open(const std::string& operation, const std::string& authenticatorId,
                                                 std::string& contextId)
{
    SecurityNS::SecurityStatus status = SecurityNS::Success;
    {
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        SenderState& state = m_parts.state;
        // The number is used up even if the call is refused: with nextContext at 3 the caller gets
        // "context-3" and the next call "context-4", whatever the status.
        contextId = "context-" + std::to_string(state.nextContext++);
        if (!state.overridden(operation, status)) {
            const Ice::StringSeq& plugins = state.script.authenticatorPlugins;
            // Only OpenContext2 needs a plug-in from the script's list; with an empty list it is
            // refused unless a status is scripted.
            if (operation == "OpenContext2" &&
                std::find(plugins.begin(), plugins.end(), authenticatorId) == plugins.end())
                status = SecurityNS::Failure2;
        }
        // Only a successful open enters the context. After a refusal contextId still holds a name,
        // but later calls do not find it. The stored authenticatorId is empty for OpenContext, and
        // authenticateUserNamePassword relies on that.
        if (status == SecurityNS::Success)
            state.contexts[contextId].authenticatorId = authenticatorId;
    }
    m_parts.state.log.add("Security." + operation, authenticatorId + (authenticatorId.empty() ? "" : " ") +
                                                       contextId + statusText(status));
    return status;
}

SecurityNS::SecurityStatus SecurityServant::OpenContext(std::string& contextId, const Ice::Current&)
{
    return open("OpenContext", std::string(), contextId);
}

SecurityNS::SecurityStatus SecurityServant::OpenContext2(const std::string& authenticatorId, std::string& contextId,
                                                         const Ice::Current&)
{
    return open("OpenContext2", authenticatorId, contextId);
}

SecurityNS::SecurityStatus SecurityServant::CloseContext(const std::string& contextId, const Ice::Current&)
{
    SecurityNS::SecurityStatus status = SecurityNS::Success;
    {
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        // erase returns 0 for an unknown id, so closing a context twice gives Failure2 the second
        // time.
        if (m_parts.state.contexts.erase(contextId) == 0)
            status = SecurityNS::Failure2;
        // Applied last, so a scripted status changes only the answer: the context is gone either
        // way.
        m_parts.state.overridden("CloseContext", status);
    }
    m_parts.state.log.add("Security.CloseContext", contextId + statusText(status));
    return status;
}

SecurityNS::SecurityStatus SecurityServant::AuthenticateWindowsCredentials(const std::string& contextId,
                                                                           const SecurityNS::ISecurityToken&,
                                                                           SecurityNS::ISecurityToken&,
                                                                           const Ice::Current&)
{
    // This logon is refused for every context. The token for the answer is left untouched and no
    // scripted status is looked up.
    m_parts.state.log.add("Security.AuthenticateWindowsCredentials", contextId + statusText(SecurityNS::Failure2));
    return SecurityNS::Failure2;
}

// Settles the status of a logon and marks the context on success. The caller must hold the state's
// mutex, so that its own checks and the mark are one step; taking the mutex again here would
// deadlock. A scripted status comes first, then an unknown context, then outcome: a wrong password
// on an unknown context gives Failure2, not LogonDenied.
SecurityNS::SecurityStatus SecurityServant::finish(const std::string& operation, const std::string& contextId,
                                                   SecurityNS::SecurityStatus outcome)
{
    SenderState& state = m_parts.state;
    SecurityNS::SecurityStatus status = outcome;
    if (state.overridden(operation, status)) {
        // A scripted status stands; success still marks the context.
    } else if (state.contexts.count(contextId) == 0) {
        status = SecurityNS::Failure2;
    }
    const auto context = state.contexts.find(contextId);
    // A scripted success can come with an unknown context, which has no entry to mark.
    if (status == SecurityNS::Success && context != state.contexts.end())
        context->second.authenticated = true;
    return status;
}

SecurityNS::SecurityStatus SecurityServant::AuthenticateUserDomainPassword(const std::string& contextId,
                                                                           const std::string& userName,
                                                                           const std::string& domainName,
                                                                           const std::string& password,
                                                                           const Ice::Current&)
{
    SecurityNS::SecurityStatus status;
    {
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        const SenderScript& script = m_parts.state.script;
        // A script without a user denies everyone, and one without a domain takes any domain. With
        // user "ann" and no domain, "ann" from domain "LAB" gets in if the password matches.
        const bool valid = !script.user.empty() && userName == script.user &&
                           (script.domain.empty() || domainName == script.domain) && password == script.password;
        SecurityNS::SecurityStatus outcome = SecurityNS::LogonDenied;
        // PasswordChangeRequired is not a success, so finish leaves the context unmarked. The
        // receiver has to call changePassword, which clears the flag, and then log on again.
        if (valid)
            outcome = script.passwordChangeRequired ? SecurityNS::PasswordChangeRequired : SecurityNS::Success;
        status = finish("AuthenticateUserDomainPassword", contextId, outcome);
    }
    m_parts.state.log.add("Security.AuthenticateUserDomainPassword",
                          contextId + " " + domainName + "\\" + userName + " <hidden>" + statusText(status));
    return status;
}

SecurityNS::SecurityStatus SecurityServant::AuthenticateUsingReconnectInfo(const std::string& contextId,
                                                                           const std::string& reconnectInfo,
                                                                           const Ice::Current&)
{
    SecurityNS::SecurityStatus status;
    {
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        const std::string& expected = m_parts.state.script.reconnectInfo;
        // Without a reconnect text in the script this logon is off; the test for empty keeps an
        // empty text from matching.
        const bool valid = !expected.empty() && reconnectInfo == expected;
        status = finish("AuthenticateUsingReconnectInfo", contextId,
                        valid ? SecurityNS::Success : SecurityNS::LogonDenied);
    }
    m_parts.state.log.add("Security.AuthenticateUsingReconnectInfo", contextId + " <hidden>" + statusText(status));
    return status;
}

SecurityNS::SecurityStatus SecurityServant::authenticateUserNamePassword(const std::string& contextId,
                                                                         const std::string& userName,
                                                                         const std::string& password,
                                                                         const Ice::Current&)
{
    SecurityNS::SecurityStatus status;
    {
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        const SenderScript& script = m_parts.state.script;
        const auto context = m_parts.state.contexts.find(contextId);
        // Only a context opened for an authenticator plug-in takes this logon.
        const bool plugin = context != m_parts.state.contexts.end() && !context->second.authenticatorId.empty();
        // A context opened without a plug-in gets LogonDenied. An unknown context also comes out
        // as not valid, but finish turns that into Failure2. The script's domain and its
        // passwordChangeRequired flag play no part here.
        const bool valid = plugin && !script.user.empty() && userName == script.user && password == script.password;
        status = finish("authenticateUserNamePassword", contextId, valid ? SecurityNS::Success : SecurityNS::LogonDenied);
    }
    m_parts.state.log.add("Security.authenticateUserNamePassword",
                          contextId + " " + userName + " <hidden>" + statusText(status));
    return status;
}

SecurityNS::SecurityStatus SecurityServant::authenticateAnonymous(const std::string& contextId, const Ice::Current&)
{
    SecurityNS::SecurityStatus status;
    {
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        // Depends on the script's list of methods: a sender started with --user lists only
        // UserDomainPassword, so an anonymous logon is denied.
        const bool offered = offers(m_parts.state.script.methods, SecurityNS::Anonymous);
        status = finish("authenticateAnonymous", contextId, offered ? SecurityNS::Success : SecurityNS::LogonDenied);
    }
    m_parts.state.log.add("Security.authenticateAnonymous", contextId + statusText(status));
    return status;
}

// Puts the script's questions to the receiver one step at a time and compares each set of answers
// as a whole, in number and order. A wrong answer does not end the conversation: the remaining
// steps are still asked and the result is LogonDenied. A script without steps gives Success.
// Failures of the calls are left to the caller.
SecurityNS::SecurityStatus SecurityServant::converse(const Receiver::IReceiverIntfPrx& receiver)
{
    // Works on a copy, so the mutex is free while the receiver's user thinks.
    const std::vector<PamStep> steps = m_parts.state.read([](const SenderState& s) { return s.script.pamConversation; });
    bool matched = true;
    for (const PamStep& step : steps) {
        const Ice::StringSeq answers = m_parts.link.askPam(receiver, step.messages);
        if (answers != step.expected)
            matched = false;
    }
    return matched ? SecurityNS::Success : SecurityNS::LogonDenied;
}

// Returns as soon as the conversation's thread is started; the receiver gets its answer later,
// through callback.
void SecurityServant::authenticatePam_async(const SecurityNS::AMD_ISenderSecurityIntf_authenticatePamPtr& callback,
                                            const std::string& contextId, const Ice::Identity& receiverId,
                                            const Ice::Current& current)
{
    m_parts.state.log.add("Security.authenticatePam", contextId + " " + receiverId.name);
    // The receiver object named by receiverId, reached back over the connection the
    // request came in on (the receiver attached its adapter to it), or as the proxy
    // it registered through a router.
    Receiver::IReceiverIntfPrx receiver = m_parts.link.receiver();
    // The registered proxy is used only if it names the same object as this request; otherwise one
    // is made for the request's own connection. Without a connection it stays null and the logon
    // ends in Failure2.
    if (!receiver || receiver->ice_getIdentity() != receiverId) {
        receiver = current.con ? Receiver::IReceiverIntfPrx::uncheckedCast(current.con->createProxy(receiverId))
                               : Receiver::IReceiverIntfPrx();
    }
    {
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        // Counted before the thread starts, so an owner that waits for the count to reach zero
        // cannot miss a conversation about to begin.
        ++m_parts.state.conversations;
    }
    // The conversation waits for the receiver's user: never on a dispatch thread.
    // The owner waits for conversations to end before it lets its servants go.
    // The thread holds the servant, which the adapter may drop before it ends.
    const IceUtil::Handle<SecurityServant> self(this);
    std::thread([self, reply = callback, contextId, receiver]() mutable {
        SenderParts& parts = self->m_parts;
        // Stands if there is no receiver to ask.
        SecurityNS::SecurityStatus status = SecurityNS::Failure2;
        try {
            if (receiver)
                status = self->converse(receiver);
        } catch (const std::exception& e) {
            // An exception that left the thread's function would end the process, so a failed call
            // becomes a log line and a Failure2.
            parts.state.log.add("Security.authenticatePam.error", e.what());
            status = SecurityNS::Failure2;
        }
        {
            std::lock_guard<std::mutex> lock(parts.state.mutex);
            // The lock is taken only now, after the conversation. If the context was closed in the
            // meantime, finish answers Failure2 even when the answers matched, unless a status is
            // scripted.
            status = self->finish("authenticatePam", contextId, status);
        }
        parts.state.log.add("Security.authenticatePam.result", contextId + statusText(status));
        try {
            // Sending the answer can fail too, for example if the connection is gone. The steps
            // below must still run, or the count would never go down.
            reply->ice_response(status);
        } catch (const std::exception& e) {
            parts.state.log.add("Security.authenticatePam.error", e.what());
        }
        // Let go of the request before the owner may destroy the communicator.
        reply = 0;
        // Held through notify_all, so a waiting owner cannot see the count at zero and drop the
        // condition variable before it is signalled.
        std::lock_guard<std::mutex> lock(parts.state.mutex);
        --parts.state.conversations;
        parts.state.conversationEnded.notify_all();
    }).detach();
}

void SecurityServant::Authorize_async(const SecurityNS::AMD_ISenderSecurityIntf_AuthorizePtr& callback,
                                      const std::string& contextId, const Ice::Current&)
{
    SecurityNS::SecurityStatus status = SecurityNS::Success;
    {
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        const auto context = m_parts.state.contexts.find(contextId);
        // The context must exist and carry the mark finish sets. Opening one is not enough:
        // OpenContext followed directly by Authorize gives Failure2.
        if (context == m_parts.state.contexts.end() || !context->second.authenticated)
            status = SecurityNS::Failure2;
        // Comes after the check, so a scripted status wins over it in both directions.
        m_parts.state.overridden("Authorize", status);
    }
    const Sender::ISenderIntfPrx sender = Sender::ISenderIntfPrx::uncheckedCast(
        m_parts.adapter->createProxy(Ice::stringToIdentity(Identities::Main)));
    // Logged before the answer goes out, so the line is there by the time the receiver acts on it.
    m_parts.state.log.add("Security.Authorize", contextId + statusText(status));
    // A refusal still carries the proxy: the receiver must not use it.
    callback->ice_response(status, sender);
}

// Replaces the script's password, given an open context and the old password. The context need not
// be authenticated, since a receiver told PasswordChangeRequired has no marked context yet.
// Success does not mark it either.
SecurityNS::SecurityStatus SecurityServant::changePassword(const std::string& contextId, const std::string& userName,
                                                           const std::string& domainName,
                                                           const std::string& oldPassword,
                                                           const std::string& newPassword, const Ice::Current&)
{
    SecurityNS::SecurityStatus status = SecurityNS::Success;
    {
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        SenderScript& script = m_parts.state.script;
        if (!m_parts.state.overridden("changePassword", status)) {
            const bool known = !script.user.empty() && userName == script.user &&
                               (script.domain.empty() || domainName == script.domain) && oldPassword == script.password;
            // The first failing test decides. With minPasswordLength at 8, a new password of 5
            // characters gives NewPasswordTooShort if the old one is right, but OldPasswordInvalid
            // if it is wrong.
            if (m_parts.state.contexts.count(contextId) == 0)
                status = SecurityNS::Failure2;
            else if (!known)
                status = SecurityNS::OldPasswordInvalid;
            else if (newPassword.size() < script.minPasswordLength)
                status = SecurityNS::NewPasswordTooShort;
        }
        // Applies to a scripted success as well. The script itself is changed, so later logons on
        // any context need the new password.
        if (status == SecurityNS::Success) {
            script.password = newPassword;
            script.passwordChangeRequired = false;
        }
    }
    m_parts.state.log.add("Security.changePassword",
                          contextId + " " + domainName + "\\" + userName + " <hidden> <hidden>" + statusText(status));
    return status;
}

void SecurityServant::enableStaticPort(const std::string& contextId, const Ice::Current&)
{
    // Nothing but the log line comes of this call.
    m_parts.state.log.add("Security.enableStaticPort", contextId);
}

void SecurityServant::registerReceiver(const std::string& contextId, const Ice::Identity& receiverId,
                                       const Ice::Current& current)
{
    m_parts.state.log.add("Security.registerReceiver", contextId + " " + receiverId.name);
    // Stores the callback in the same link as the main interface's registerReceiver, so the later
    // registration replaces the earlier one. The context is only logged, not looked up.
    if (current.con)
        m_parts.link.setReceiver(Receiver::IReceiverIntfPrx::uncheckedCast(current.con->createProxy(receiverId)));
}

void SecurityServant::registerReceiverAsProxy(const std::string& contextId, const Receiver::IReceiverIntfPrx& receiver,
                                              const Ice::Current&)
{
    m_parts.state.log.add("Security.registerReceiverAsProxy", contextId);
    // setReceiver would store a null proxy and so drop the current receiver, hence the test.
    if (receiver)
        m_parts.link.setReceiver(receiver);
}

void SecurityServant::getAvailableAuthenticatorPlugins(Ice::StringSeq& authenticatorIds, const Ice::Current&)
{
    // An empty list is a valid answer, logged as 0.
    authenticatorIds = m_parts.state.read([](const SenderState& s) { return s.script.authenticatorPlugins; });
    m_parts.state.log.add("Security.getAvailableAuthenticatorPlugins", std::to_string(authenticatorIds.size()));
}

} // namespace TestPeer
