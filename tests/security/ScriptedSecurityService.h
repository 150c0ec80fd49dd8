#pragma once

#include <ISecurityIntf.h>

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace SecurityTest {

// An in-test sender security service: answers from scripted statuses, records every
// call it gets as one line, and runs a scripted PAM conversation by calling back
// getPamResponse on the receiver object named in authenticatePam. Statuses not
// scripted are Success. Ice dispatch threads; every member is guarded by m_lock.
class ScriptedSecurityService final : public SecurityNS::ISenderSecurityIntf
{
public:
    ~ScriptedSecurityService() override;

    // Ends the PAM conversations still running; call before the adapter is
    // destroyed, which waits for them.
    void finish();

    std::vector<std::string> calls();
    // The names of the calls only, in order.
    std::vector<std::string> callNames();

    // Script (set before the call that uses it).
    std::deque<SecurityNS::SecurityStatus> openStatus;
    std::deque<SecurityNS::SecurityStatus> closeStatus;
    std::deque<SecurityNS::SecurityStatus> loginStatus; // every authenticate operation
    std::deque<SecurityNS::SecurityStatus> changeStatus;
    std::deque<SecurityNS::SecurityStatus> authorizeStatus;
    SecurityNS::AuthenticationMethods methods;
    int authorizeIceFailures = 0;
    bool enableStaticPortThrows = false;
    bool openContext2Missing = false;
    bool reconnectThrows = false;
    // The PAM conversation: one getPamResponse call per batch, then the status.
    std::vector<Receiver::PamMessageSequence> pamBatches;
    // The batches over and over, until the receiver refuses a request (answers a
    // prompt with no answer at all) or finish; then the status.
    bool pamKeepsAsking = false;
    Receiver::IReceiverIntfPrx pamCallbackBase; // its identity is replaced by the one named
    Sender::ISenderIntfPrx mainProxy;

    // Results of the PAM conversation.
    std::vector<Ice::StringSeq> pamAnswers();

    std::string getId(const Ice::Current&) override;
    SecurityNS::AuthenticationMethods getSupportedAuthenticationMethods(const Ice::Current&) override;
    SecurityNS::SecurityStatus OpenContext(std::string& contextId, const Ice::Current&) override;
    SecurityNS::SecurityStatus CloseContext(const std::string& contextId, const Ice::Current&) override;
    SecurityNS::SecurityStatus AuthenticateWindowsCredentials(const std::string&, const SecurityNS::ISecurityToken&,
                                                              SecurityNS::ISecurityToken&, const Ice::Current&) override;
    SecurityNS::SecurityStatus AuthenticateUserDomainPassword(const std::string& contextId, const std::string& userName,
                                                              const std::string& domainName, const std::string& password,
                                                              const Ice::Current&) override;
    SecurityNS::SecurityStatus AuthenticateUsingReconnectInfo(const std::string& contextId,
                                                              const std::string& reconnectInfo,
                                                              const Ice::Current&) override;
    SecurityNS::SecurityStatus authenticateUserNamePassword(const std::string& contextId, const std::string& userName,
                                                            const std::string& password, const Ice::Current&) override;
    void authenticatePam_async(const SecurityNS::AMD_ISenderSecurityIntf_authenticatePamPtr& cb,
                               const std::string& contextId, const Ice::Identity& receiverId,
                               const Ice::Current&) override;
    SecurityNS::SecurityStatus authenticateAnonymous(const std::string& contextId, const Ice::Current&) override;
    void Authorize_async(const SecurityNS::AMD_ISenderSecurityIntf_AuthorizePtr& cb, const std::string& contextId,
                         const Ice::Current&) override;
    SecurityNS::SecurityStatus changePassword(const std::string& contextId, const std::string& userName,
                                              const std::string& domainName, const std::string& oldPassword,
                                              const std::string& newPassword, const Ice::Current&) override;
    void enableStaticPort(const std::string& contextId, const Ice::Current&) override;
    void registerReceiver(const std::string& contextId, const Ice::Identity& receiverId, const Ice::Current&) override;
    void registerReceiverAsProxy(const std::string& contextId, const Receiver::IReceiverIntfPrx& receiver,
                                 const Ice::Current&) override;
    SecurityNS::SecurityStatus OpenContext2(const std::string& authenticatorId, std::string& contextId,
                                            const Ice::Current&) override;
    void getAvailableAuthenticatorPlugins(Ice::StringSeq& authenticatorIds, const Ice::Current&) override;

private:
    void record(const std::string& line);
    SecurityNS::SecurityStatus next(std::deque<SecurityNS::SecurityStatus>& statuses);
    void runPam(SecurityNS::AMD_ISenderSecurityIntf_authenticatePamPtr cb, Ice::Identity receiverId,
                SecurityNS::SecurityStatus status);

    std::mutex m_lock;
    std::vector<std::string> m_calls;
    std::vector<Ice::StringSeq> m_pamAnswers;
    std::vector<std::thread> m_threads;
    bool m_finishing = false;
    int m_contexts = 0;
};

using ScriptedSecurityServicePtr = IceUtil::Handle<ScriptedSecurityService>;

} // namespace SecurityTest
