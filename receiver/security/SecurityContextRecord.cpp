/*
 * Keeps the state of one open context on top of the user's credentials, and can close the
 * receiver's connection when the record dies. The proxy must be set before then for the closing to
 * have an effect.
 */
#include "SecurityContextRecord.h"

#include "SecurityContextException.h"

#include <Ice/Connection.h>
#include <IceUtil/Exception.h>

namespace SecurityNS {

SecurityContextRecord::SecurityContextRecord(Ice::Identity identity, const std::wstring& localAddress)
    : UserCredentials(std::move(identity)), m_localAddress(localAddress)
{
}

// A member added to the class must be added to this list as well, or copies silently get its
// default value. The proxy and m_securityContext of a copy refer to the same objects as the
// original's.
SecurityContextRecord::SecurityContextRecord(const SecurityContextRecord& other)
    : UserCredentials(other),
      m_isAuthenticated(other.m_isAuthenticated),
      m_flag1(other.m_flag1),
      m_flag2(other.m_flag2),
      m_flag3(other.m_flag3),
      m_receiverProxy(other.m_receiverProxy),
      m_localAddress(other.m_localAddress),
      m_secondText(other.m_secondText),
      m_authenticatorId(other.m_authenticatorId),
      m_securityContext(other.m_securityContext)
{
}

SecurityContextRecord::~SecurityContextRecord()
{
    if (!closesConnectionToReceiver())
        return;
    try {
        // A null proxy throws Ice's null-handle exception here. The catch is needed because an
        // exception that leaves a destructor ends the process.
        m_receiverProxy->ice_getConnection()->close(Ice::ConnectionCloseForcefully);
    } catch (const IceUtil::Exception&) {
        // A receiver without a proxy or connection has nothing to close.
    }
}

bool SecurityContextRecord::isMemberOfGroup(const std::string&) const
{
    return false;
}

bool SecurityContextRecord::isUserAdmin() const
{
    return false;
}

SecurityContextRecord* SecurityContextRecord::clone() const
{
    // The caller must delete the result. A derived class has to override this, or its clones are
    // cut down to a plain SecurityContextRecord.
    return new SecurityContextRecord(*this);
}

void SecurityContextRecord::assignUser(const QString& userName)
{
    // Only this flag is reset; m_isAuthenticated and the other flags keep their values when the
    // user changes.
    m_flag2 = false;
    setUsername(userName);
}

std::shared_ptr<void> SecurityContextRecord::getSecurityContext()
{
    return m_securityContext;
}

void SecurityContextRecord::getAuthenticatorId(std::string& out)
{
    out = m_authenticatorId;
}

void SecurityContextRecord::setAuthenticatorId(const std::string& id)
{
    m_authenticatorId = id;
}

void SecurityContextRecord::throwIfTrue(bool condition, const std::string& message)
{
    if (condition)
        throw SecurityContextException(message, 0);
}

} // namespace SecurityNS
