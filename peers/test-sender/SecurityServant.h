#pragma once

#include "SenderParts.h"

#include <ISecurityIntf.h>

namespace TestPeer {

// The sender's security service, SecurityNS::ISenderSecurityIntf: offers the
// script's logon methods, opens and closes security contexts, checks the one
// scripted account (user/domain/password, user name and password through an
// authenticator plug-in), anonymous access, reconnect information, runs the
// scripted PAM conversation on a thread of its own (calling the receiver's
// getPamResponse), demands and performs password changes, and authorises an
// authenticated context with the main interface. Every answer can be overridden
// by the script. Passwords never reach the call log.
// Dispatch threads; the PAM conversation runs on a detached thread per call.
class SecurityServant final : public SecurityNS::ISenderSecurityIntf
{
public:
    explicit SecurityServant(SenderParts& parts);

    std::string getId(const Ice::Current& current) override;
    SecurityNS::AuthenticationMethods getSupportedAuthenticationMethods(const Ice::Current& current) override;
    SecurityNS::SecurityStatus OpenContext(std::string& contextId, const Ice::Current& current) override;
    SecurityNS::SecurityStatus CloseContext(const std::string& contextId, const Ice::Current& current) override;
    SecurityNS::SecurityStatus AuthenticateWindowsCredentials(const std::string& contextId,
                                                              const SecurityNS::ISecurityToken& inToken,
                                                              SecurityNS::ISecurityToken& outToken,
                                                              const Ice::Current& current) override;
    SecurityNS::SecurityStatus AuthenticateUserDomainPassword(const std::string& contextId, const std::string& userName,
                                                              const std::string& domainName,
                                                              const std::string& password,
                                                              const Ice::Current& current) override;
    SecurityNS::SecurityStatus AuthenticateUsingReconnectInfo(const std::string& contextId,
                                                              const std::string& reconnectInfo,
                                                              const Ice::Current& current) override;
    SecurityNS::SecurityStatus authenticateUserNamePassword(const std::string& contextId, const std::string& userName,
                                                            const std::string& password,
                                                            const Ice::Current& current) override;
    void authenticatePam_async(const SecurityNS::AMD_ISenderSecurityIntf_authenticatePamPtr& callback,
                               const std::string& contextId, const Ice::Identity& receiverId,
                               const Ice::Current& current) override;
    SecurityNS::SecurityStatus authenticateAnonymous(const std::string& contextId,
                                                     const Ice::Current& current) override;
    void Authorize_async(const SecurityNS::AMD_ISenderSecurityIntf_AuthorizePtr& callback,
                         const std::string& contextId, const Ice::Current& current) override;
    SecurityNS::SecurityStatus changePassword(const std::string& contextId, const std::string& userName,
                                              const std::string& domainName, const std::string& oldPassword,
                                              const std::string& newPassword, const Ice::Current& current) override;
    void enableStaticPort(const std::string& contextId, const Ice::Current& current) override;
    void registerReceiver(const std::string& contextId, const Ice::Identity& receiverId,
                          const Ice::Current& current) override;
    void registerReceiverAsProxy(const std::string& contextId, const Receiver::IReceiverIntfPrx& receiver,
                                 const Ice::Current& current) override;
    SecurityNS::SecurityStatus OpenContext2(const std::string& authenticatorId, std::string& contextId,
                                            const Ice::Current& current) override;
    void getAvailableAuthenticatorPlugins(Ice::StringSeq& authenticatorIds, const Ice::Current& current) override;

private:
    // Opens a context (status 0) unless the script overrides operation.
    SecurityNS::SecurityStatus open(const std::string& operation, const std::string& authenticatorId,
                                    std::string& contextId);
    // The result of a logon attempt on contextId: override, unknown context
    // (Failure2), or outcome; marks the context authenticated on success. Caller
    // holds the state mutex.
    SecurityNS::SecurityStatus finish(const std::string& operation, const std::string& contextId,
                                      SecurityNS::SecurityStatus outcome);
    // Runs the PAM conversation against receiver; the final status.
    SecurityNS::SecurityStatus converse(const Receiver::IReceiverIntfPrx& receiver);

    SenderParts& m_parts;
};

} // namespace TestPeer
