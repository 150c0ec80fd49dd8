/*
 * Holds one user's logon data and bounds how long its secrets stay in this object. The clear
 * password is a QString, the scrambled one sits behind a shared Crypto: setCrypto supplies it, the
 * two cypher text getters read it, and zeroPasswords ends both.
 */
#include "UserCredentials.h"

#include "Logger.h"
#include "QtString.h"
#include "SecretWipe.h"

namespace SecurityNS {

namespace {
// What a new record holds as clear password until one is set.
const char* const placeholderPassword = "XYZ";
} // namespace

UserCredentials::UserCredentials(Ice::Identity identity)
    : m_identity(std::move(identity)), m_clearPassword(QString::fromLatin1(placeholderPassword))
{
}

UserCredentials::UserCredentials(const UserCredentials& other)
    : m_identity(other.m_identity),
      m_userName(other.m_userName),
      m_clearPassword(other.m_clearPassword),
      m_isLocalUser(other.m_isLocalUser)
{
}

UserCredentials::~UserCredentials() = default;

void UserCredentials::setUsername(const QString& userName)
{
    ZLOG_DEBUG("UserCredentials::setUsername - username = " << userName);
    m_userName = userName;
}

void UserCredentials::setClearPassword(const QString& password)
{
    m_clearPassword = password;
}

void UserCredentials::setIsLocalUser(bool isLocalUser)
{
    m_isLocalUser = isLocalUser;
}

void UserCredentials::enableCloseConnectionToReceiver()
{
    m_closeConnectionToReceiver = true;
}

void UserCredentials::setCrypto(std::shared_ptr<Utilities::Crypto> crypto)
{
    m_crypto = std::move(crypto);
    m_hasCypherText = true;
}

const unsigned char* UserCredentials::getCypherText() const
{
    // setCrypto raises the flag even for a null pointer, so the pointer is tested too.
    return m_hasCypherText && m_crypto ? m_crypto->getCypherText() : nullptr;
}

std::size_t UserCredentials::getCypherTextSize() const
{
    return m_hasCypherText && m_crypto ? m_crypto->getCypherTextSize() : 0;
}

void UserCredentials::zeroPasswords()
{
    SecretWipe::zero(m_clearPassword);
    // Gives up only this object's share; the Crypto lives on while another shared_ptr holds it.
    // From here the getters return null and 0.
    m_crypto.reset();
    m_hasCypherText = false;
}

} // namespace SecurityNS
