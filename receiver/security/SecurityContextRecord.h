#pragma once

#include "UserCredentials.h"

#include <IReceiverIntf.h>

#include <memory>
#include <string>

namespace SecurityNS {

// The receiver's record of one security context open at a sender: its identity
// (whose name is the context id named in every call), the local address of the
// connection, and whether a login on it succeeded. Owned by the security context
// that opened it and used on that context's connect thread only.
class SecurityContextRecord : public UserCredentials
{
public:
    SecurityContextRecord(Ice::Identity identity, const std::wstring& localAddress);
    // Shares the shared members, copies the rest (see UserCredentials).
    SecurityContextRecord(const SecurityContextRecord& other);
    // Closes the receiver's connection when asked to; never throws.
    ~SecurityContextRecord() override;

    bool isMemberOfGroup(const std::string& group) const override;
    bool isUserAdmin() const override;
    SecurityContextRecord* clone() const override;

    virtual void assignUser(const QString& userName);
    virtual std::shared_ptr<void> getSecurityContext();
    virtual void getAuthenticatorId(std::string& out);
    virtual void setAuthenticatorId(const std::string& id);

    // Throws SecurityContextException(message, 0) when condition is true.
    static void throwIfTrue(bool condition, const std::string& message);

    // The context id: the name of the identity.
    const std::string& contextId() const { return identity().name; }
    void setAuthenticated() { m_isAuthenticated = true; }
    void setReceiverProxy(const Receiver::IReceiverIntfPrx& proxy) { m_receiverProxy = proxy; }

private:
    bool m_isAuthenticated = false;
    bool m_flag1 = false;
    bool m_flag2 = false;
    bool m_flag3 = false;
    Receiver::IReceiverIntfPrx m_receiverProxy;
    std::wstring m_localAddress;
    std::wstring m_secondText = L"unknown";
    std::string m_authenticatorId = "Default";
    std::shared_ptr<void> m_securityContext;
};

} // namespace SecurityNS
