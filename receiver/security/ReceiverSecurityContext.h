#pragma once

#include "SecurityContextRecord.h"

#include <IReceiverIntf.h>
#include <ISecurityIntf.h>
#include <ISenderIntf.h>

#include <QObject>

#include <atomic>
#include <memory>
#include <string>

namespace SecurityNS {

// Carries one connection attempt of a receiver session through the sender's
// security service: opens a context, registers the receiver's callback, logs the
// user in (silently with the global credentials, else by asking), runs a password
// change the sender demands, enables the static port, authorises and hands back the
// sender's main interface. This class is also the user-name, domain and password
// kind of context; the other kinds derive from it.
//
// Threads: CreateSenderProxy and every virtual operation run on the session's
// connect or reconnect thread, one thread per context. The signals are emitted on
// that thread; the session connects them directly, and the prompt handlers block
// until the user has answered (the answer comes back through the references;
// result left false means cancelled). The static operations may be called from any
// thread. Ownership: the session that got the context from the factory owns it.
class ReceiverSecurityContext : public QObject
{
    Q_OBJECT

public:
    // securityIntf gets the security call time-out; a null proxy leaves the context
    // without one (every call then fails with Ice's null-handle exception).
    ReceiverSecurityContext(std::string hostName, const ISenderSecurityIntfPrx& securityIntf);
    // Closes the context and, outside router mode, the connection to the sender.
    ~ReceiverSecurityContext() override;

    // The global credentials (see GlobalCredentials).
    static bool isGlobalUsernamePasswordEnabled();
    static void setGlobalUsernamePassword(std::string domain, std::string user, std::string password);
    static void disableGlobalUsernamePassword();
    // Router mode: the receiver reaches senders through the default router.
    static void enableDefaultRouter();
    static void disableDefaultRouter();
    static bool isDefaultRouterEnabled();

    // The whole sequence. Returns the proxy the sender's Authorize handed out,
    // unchanged, or throws AuthenticationCancelledException,
    // NotAuthenticatedException (status 0 or 1), NotAuthorizedException (the
    // sender's status or 0), or BadSenderSecurityContextException with status 10.
    Sender::ISenderIntfPrx CreateSenderProxy(const Receiver::IReceiverIntfPrx& receiver);

    virtual void openContext();
    // Never throws.
    virtual void closeContext();
    // Never throws; a failure is logged.
    virtual void registerReceiver();
    virtual void authenticateFirst();
    virtual void authenticateSecond();
    virtual Sender::ISenderIntfPrx authorize();
    virtual bool useGlobalUsernamePassword();
    virtual void authenticateGlobalUsernamePassword();

    // A user entry is "domain\user" or "user"; the first backslash splits it.
    std::string extractDomainName(const std::string& entry) const;
    std::string extractUserName(const std::string& entry) const;
    std::string constructDomainUserString(const std::string& domain, const std::string& user) const;

    // The session clears it when the sender is gone, so that the teardown sends
    // nothing to it; once cleared it stays cleared.
    void clearSenderReachable() { m_isSenderReachable = false; }
    // The proxy of the sender's security service the context was made with.
    const ISenderSecurityIntfPrx& securityProxy() const { return m_senderSecurityIntf; }

signals:
    void signalGetUsernamePassword(std::string hostname, bool& result, std::string& username,
                                   std::string& password);
    void signalGetNewPassword(std::string hostname, bool& result, std::string& username,
                              std::string& oldPassword, std::string& newPassword);
    void signalPasswordChangeRequired();
    void signalPasswordChangeFailure();
    void signalNewPasswordTooShort();
    void signalOldPasswordInvalid();
    void signalStatusAuthenticating();
    void signalStatusAuthorizing();
    void signalStatusAuthenticated();
    void signalStatusAuthorized();

protected:
    // One login with status handling: 0 marks the record authenticated, 1 throws
    // NotAuthenticatedException(1), 11 runs the password change, any other throws
    // BadSenderSecurityContextException with the status.
    void authenticateUserDomainPassword(std::string domain, std::string user, std::string password);
    // The password-change dialogue; ends in a login with the new password or throws.
    void changePassword(std::string domain, std::string user, std::string oldPassword);

    // The status rule of every kind's login: 0 marks the record authenticated;
    // 1 logs deniedLine and throws NotAuthenticatedException(1); any other status
    // logs otherLine (when given) with the status and throws
    // BadSenderSecurityContextException.
    void applyLoginStatus(SecurityStatus status, const char* deniedLine, const char* otherLine);
    // Makes the record of a context the sender just opened.
    void createRecord(const std::string& contextId);
    // The id of the open context; Ice's null-handle exception when none is open.
    const std::string& contextId() const;

    ISenderSecurityIntfPrx m_senderSecurityIntf;
    bool m_isSenderReachable = true;
    std::string m_hostName;
    std::unique_ptr<SecurityContextRecord> m_contextRecord;
    Receiver::IReceiverIntfPrx m_receiverIntf;

private:
    // Steps of one pass up to a login; returns whether the login was silent.
    bool loginForPass(bool silentLoginDone, bool& mayRetry);

    static std::atomic<bool> m_isDefaultRouterEnabled;
};

} // namespace SecurityNS
