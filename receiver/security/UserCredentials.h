#pragma once

#include "Crypto.h"

#include <Ice/Identity.h>

#include <QString>

#include <memory>
#include <string>

namespace SecurityNS {

// One user's logon data at a sender's security context: the context identity, the
// user name, the password in clear and in scrambled form, and two flags.
// Used on one connect thread. Only zeroPasswords zeroes the clear password; a
// copy made earlier keeps its own.
class UserCredentials
{
public:
    explicit UserCredentials(Ice::Identity identity);
    virtual ~UserCredentials();
    UserCredentials& operator=(const UserCredentials&) = delete;

    virtual bool isMemberOfGroup(const std::string& group) const = 0;
    virtual bool isUserAdmin() const = 0;
    // A new copy; the caller owns it.
    virtual UserCredentials* clone() const = 0;

    void setUsername(const QString& userName);
    void setClearPassword(const QString& password);
    void setIsLocalUser(bool isLocalUser);
    // Makes the destructor close the receiver's connection; cannot be undone.
    void enableCloseConnectionToReceiver();
    // Takes the scrambled password (the old one is released).
    void setCrypto(std::shared_ptr<Utilities::Crypto> crypto);
    // The scrambled bytes and their number; null and 0 when there are none.
    const unsigned char* getCypherText() const;
    std::size_t getCypherTextSize() const;
    // Overwrites this object's clear password with code-0 characters (same
    // length; a copy that shared the text keeps it) and drops the scrambled one.
    void zeroPasswords();

    const Ice::Identity& identity() const { return m_identity; }

protected:
    // Copies identity, user name, clear password and the local-user flag; the copy
    // has no scrambled password and no duty to close the receiver's connection.
    UserCredentials(const UserCredentials& other);

    bool closesConnectionToReceiver() const { return m_closeConnectionToReceiver; }

private:
    Ice::Identity m_identity;
    QString m_userName;
    QString m_clearPassword;
    std::shared_ptr<Utilities::Crypto> m_crypto;
    bool m_hasCypherText = false;
    bool m_isLocalUser = true;
    bool m_closeConnectionToReceiver = false;
};

} // namespace SecurityNS
