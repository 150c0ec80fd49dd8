// The enterprise directory's own Ice communicator, the service's proxy, and the
// user's session there: made at the first usable location, reused while it answers.
#include "EsDirectory.h"

#include "Logger.h"
#include "QtString.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"
#include "ZyrEsExceptions.h"

#include <Ice/Initialize.h>
#include <Ice/LocalException.h>

#include <QFileInfo>

namespace Receiver {

namespace {

// The pointer is tested before use by the callers here: a property that is not there counts as no
// file in sslFile, and as no timeout in createDirectoryProxy.
const ZyrUtilities::QProperty* setting(const char* key)
{
    return ZyrUtilities::Singleton<UserProperties>::Instance()->getProperty(UserProperties::fullName(key));
}

// The file a setting names (empty: none). A relative name is looked up in the
// SSL folder, an absolute one as it is.
std::string sslFile(const char* key)
{
    const ZyrUtilities::QProperty* file = setting(key);
    return file ? file->slotGetValue() : std::string();
}

// Whether the setting names a certificate authority of the site's own rather
// than the one that comes with the installation.
bool namesSiteAuthority(const std::string& authority)
{
    // The comparison is with the setting's default value, so an authority equal to the default is
    // the installation's and leaves the anonymous fallback open. When the setting itself does not
    // exist there is no default to compare with, and a non-empty name counts as the site's own.
    const ZyrUtilities::QProperty* file = setting(Keys::EnterpriseDirectoryCertAuthFile);
    return !authority.empty() && (!file || authority != file->slotGetDefaultValue());
}

bool hasCertificateAuthority(const Ice::PropertiesPtr& properties)
{
    // An unset property reads as an empty string, or as 0 when read as a number, so a property set
    // without these three keys gives false.
    return !properties->getProperty("IceSSL.CAs").empty() ||
           !properties->getProperty("IceSSL.CertAuthFile").empty() ||
           properties->getPropertyAsInt("IceSSL.UsePlatformCAs") > 0;
}

// The service's proxy text at location: "enterpriseservice:ssl -p PORT",
// followed by " -h LOCATION" unless the location is empty or exactly
// "localhost".
std::string directoryProxyText(const QString& location, int port)
{
    // With port 42964, location "hostA" gives "enterpriseservice:ssl -p 42964 -h hostA", while
    // "localhost" or an empty location gives only "enterpriseservice:ssl -p 42964" and leaves the
    // choice of host to Ice's own default.
    std::string text = "enterpriseservice:ssl -p " + std::to_string(port);
    if (!location.isEmpty() && location != QLatin1String("localhost"))
        text += " -h " + location.toUtf8().toStdString();
    return text;
}

} // namespace

void EsDirectory::loadEsConfig(const Ice::PropertiesPtr& properties) const
{
    // The file is optional, but Ice raises an exception when told to load one it cannot open,
    // hence the test first. Values loaded replace those already in properties, so the point at
    // which a caller loads the file decides which side wins.
    if (QFileInfo::exists(m_esConfigFile))
        properties->load(m_esConfigFile.toUtf8().toStdString());
}

Ice::PropertiesPtr EsDirectory::communicatorProperties(bool adh)
{
    // Ice reads the plug-in and IceSSL settings while the communicator is being initialized, so
    // everything must be in this set before it goes to Ice::initialize.
    Ice::PropertiesPtr properties = Ice::createProperties();
    properties->setProperty("Ice.Default.EncodingVersion", "1.0");
    properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
    // The installation's SSL files: "certs" under the working directory.
    properties->setProperty("IceSSL.DefaultDir", "certs");
    bool siteAuthority = false;
    if (adh) {
        // Anonymous Diffie-Hellman: OpenSSL 3 offers it only at security level 0,
        // and TLS 1.3 has no anonymous suites.
        properties->setProperty("IceSSL.Ciphers", "ADH:@SECLEVEL=0");
        properties->setProperty("IceSSL.VerifyPeer", "0");
        properties->setProperty("IceSSL.Protocols", "tls1_2");
        properties->setProperty("IceSSL.DH.1024", "c_dh1024.pem");
    } else {
        // The installation's client key has 1024 bits, which OpenSSL refuses to
        // load at this platform's default security level.
        properties->setProperty("IceSSL.SecurityLevel", "1");
        const std::string authority = sslFile(Keys::EnterpriseDirectoryCertAuthFile);
        const std::string certificate = sslFile(Keys::EnterpriseDirectoryCertFile);
        const std::string key = sslFile(Keys::EnterpriseDirectoryKeyFile);
        if (!certificate.empty())
            properties->setProperty("IceSSL.CertFile", certificate);
        if (!key.empty())
            properties->setProperty("IceSSL.KeyFile", key);
        if (authority.empty()) {
            // Nothing to check the service against.
            properties->setProperty("IceSSL.VerifyPeer", "0");
        } else {
            // The service's certificate must be signed by the authority; by a
            // site's own authority for the name the service is reached at, too.
            properties->setProperty("IceSSL.CAs", authority);
            properties->setProperty("IceSSL.VerifyPeer", "2");
            siteAuthority = namesSiteAuthority(authority);
            if (siteAuthority)
                properties->setProperty("IceSSL.CheckCertName", "1");
        }
    }
    // Loaded last so that the site's file can override every value set above, including the peer
    // check and the ciphers.
    loadEsConfig(properties);
    // The anonymous variant resets the flag to false, so it describes the certificate attempt only
    // until the next call of this method.
    m_hasSiteAuthority = !adh && (siteAuthority || esConfigNamesAuthority());
    return properties;
}

bool EsDirectory::esConfigNamesAuthority() const
{
    // A fresh, empty set is needed here: the communicator's own set may already hold IceSSL.CAs
    // from the setting, and the installation's authority would then look like one named by the
    // site's file.
    const Ice::PropertiesPtr site = Ice::createProperties();
    loadEsConfig(site);
    return hasCertificateAuthority(site);
}

bool EsDirectory::initCommunicator(QString location, bool adh, bool probe)
{
    try {
        Ice::InitializationData data;
        data.properties = communicatorProperties(adh);
        m_communicator = Ice::initialize(data);
        // The proxy is not kept from here; the call matters because its checked cast contacts the
        // service and so forces the TLS handshake. Without the probe a handshake problem would
        // surface only at the first later call, too late to choose the other variant.
        if (probe)
            createDirectoryProxy(location, true);
        return true;
    } catch (const Ice::ProtocolException& e) {
        // Only protocol errors become false, which is what lets the caller try the other variant.
        // Others, such as the CreateDirectoryProxyException for a host that cannot be reached,
        // pass through, so no anonymous attempt follows them.
        ZLOG_DEBUG("EsDirectory::initCommunicator: " << e);
        destroyCommunicator();
        return false;
    }
}

void EsDirectory::initCommunicator(QString location)
{
    try {
        // A communicator has to be destroyed explicitly before its handle is overwritten. Proxies
        // made from it, a held session's too, are unusable afterwards, which is why
        // createSessionProxy drops its session before it comes here.
        if (m_communicator)
            destroyCommunicator();
        if (initCommunicator(location, false, true)) {
            ZLOG_DEBUG("EsDirectory::initCommunicator: Successfully created an rsa ES Communicator");
            return;
        }
        // The flag must be read before the anonymous attempt below, which clears it.
        if (m_hasSiteAuthority) {
            // Whoever can break the checked handshake must not get an unchecked one.
            ZLOG_ERROR("EsDirectory::initCommunicator: the service at "
                       << location << " failed the certificate check; no fallback to anonymous Diffie-Hellman");
            throw ZyrEs::CreateDirectoryProxyException();
        }
        ZLOG_DEBUG("Defaulting to adh ES Communicator");
        // No probe this time: the first contact over the anonymous variant is the
        // createDirectoryProxy call that createSessionProxy makes next.
        initCommunicator(location, true, false);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("EsDirectory::initCommunicator: Caught exception: " << e);
        throw;
    } catch (...) {
        ZLOG_ERROR("EsDirectory::initCommunicator: Caught unhandled exception");
        throw;
    }
}

void EsDirectory::destroyCommunicator()
{
    try {
        // A missing communicator is raised as an Ice exception, so it takes the same path as a
        // failing destroy: logged, then passed on.
        if (!m_communicator)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        m_communicator->destroy();
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("EsDirectory::destroyCommunicator: " << e);
        throw;
    }
}

ZyrEs::EnterpriseServicePrx EsDirectory::createDirectoryProxy(QString location, bool rethrowProtocolErrors)
{
    try {
        if (!m_communicator)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        const Ice::PropertiesPtr properties = m_communicator->getProperties();
        // These are the communicator's own properties, not a copy made for this call. The computed
        // text goes in first and the file is loaded after it, so an EnterpriseService.Proxy entry
        // in the file replaces the address built from location.
        properties->setProperty("EnterpriseService.Proxy", directoryProxyText(location, m_port + 1));
        loadEsConfig(properties);
        const Ice::ObjectPrx base = m_communicator->stringToProxy(properties->getProperty("EnterpriseService.Proxy"));
        if (!base)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        const ZyrUtilities::QProperty* timeout = setting(Keys::NetworkTimeoutError);
        // The checked cast is a remote call and blocks the GUI thread. It needs a two-way proxy
        // because it waits for an answer, and ice_secure limits it to secure endpoints. Without
        // the setting the timeout is -1, which means Ice waits without limit.
        const ZyrEs::EnterpriseServicePrx service = ZyrEs::EnterpriseServicePrx::checkedCast(
            base->ice_twoway()->ice_secure(true)->ice_timeout(timeout ? timeout->slotGetValueAsInt() : -1));
        // An object of another type is logged but not raised: the empty proxy is returned, and the
        // caller's createSession on it then fails with Ice's null handle exception.
        if (!service)
            ZLOG_ERROR("EsDirectory::createDirectoryProxy: invalid Enterprise Service Directory proxy");
        m_directoryProxy = service;
        return m_directoryProxy;
    } catch (const IceUtil::Exception& e) {
        // The caught type is the common base, so the cast picks out protocol errors at run time.
        // They leave unchanged for initCommunicator to judge; other Ice failures are turned into
        // CreateDirectoryProxyException.
        if (rethrowProtocolErrors && dynamic_cast<const Ice::ProtocolException*>(&e))
            throw;
        m_directoryProxy = nullptr;
        ZLOG_ERROR("EsDirectory::createDirectoryProxy: Ice::Exception:    " << e);
        throw ZyrEs::CreateDirectoryProxyException();
    }
}

bool EsDirectory::isSessionProxyAlive(ZyrEs::EnterpriseServiceSessionPrx session)
{
    // The outcome is true or an exception, never false; the two exception types let
    // createSessionProxy log a session that was never made less loudly than one that died.
    if (!session)
        throw ZyrEs::SessionProxyNotExistException();
    try {
        session->ice_ping();
        return true;
    } catch (const IceUtil::Exception& e) {
        ZLOG_INFO("EsDirectory::isSessionProxyAlive: Ice::Exception - Enterprise Session is not alive!" << e);
    } catch (...) {
        ZLOG_INFO("EsDirectory::isSessionProxyAlive: UnknownException - Enterprise Session is not alive!");
    }
    throw ZyrEs::SessionProxyInvalidException();
}

ZyrEs::EnterpriseServiceSessionPrx EsDirectory::createSessionProxy(QStringList locations)
{
    try {
        if (isSessionProxyAlive(m_sessionProxy))
            return m_sessionProxy;
    } catch (const ZyrEs::SessionProxyInvalidException& e) {
        ZLOG_ERROR("EsDirectory::createSessionProxy: " << e);
    } catch (const ZyrEs::SessionProxyNotExistException& e) {
        ZLOG_DEBUG("EsDirectory::createSessionProxy: " << e);
    }
    // The emptied handle is how the check after the loop recognizes that no location worked; a
    // dead session left here would be returned as a good one.
    m_sessionProxy = nullptr;

    // A location that cannot be reached leads on to the next one, but a failed login ends the
    // search. With A, B and C, where A is down and the user cancels the login at B, C is not tried
    // and CreateSessionProxyException is thrown.
    for (const QString& location : locations) {
        try {
            initCommunicator(location);
            const ZyrEs::EnterpriseServicePrx service = createDirectoryProxy(location, false);
            const ZyrEs::EnterpriseServiceSessionPrx session = service->createSession();
            // Set before the login because the credentials dialog shows getDirectory() in its
            // title.
            m_directory = location;
            authenticateSessionProxy(session);
            // Stored only after the login, so a session that was created but not authenticated is
            // never reused by a later call.
            m_sessionProxy = session;
            break;
        } catch (const IceUtil::Exception& e) {
            ZLOG_DEBUG("EsDirectory::createSessionProxy: Ice::Exception: " << e);
            ZLOG_DEBUG("    Ice Exception obtaining ES Session proxy of directory " << location);
        } catch (const ZyrEs::CreateDirectoryProxyException& e) {
            ZLOG_DEBUG("EsDirectory::createSessionProxy " << e);
            ZLOG_DEBUG("EsDirectory::createSessionProxy: Failed to obtain ES Directory proxy to " << location);
        } catch (const ZyrEs::SessionAuthenticationException& e) {
            ZLOG_DEBUG("EsDirectory::createSessionProxy " << e);
            ZLOG_DEBUG("EsDirectory::createSessionProxy: Failed to authenticate the ES Session!");
            throw ZyrEs::CreateSessionProxyException();
        } catch (...) {
            ZLOG_ERROR("EsDirectory::createSessionProxy: Unknown exception!");
            throw ZyrEs::CreateSessionProxyException();
        }
    }

    // Also reached with an empty list of locations, where the loop does not run at all.
    if (!m_sessionProxy) {
        m_directory.clear();
        ZLOG_ERROR("EsDirectory::createSessionProxy: Could not obtain an ES Session proxy");
        throw ZyrEs::CreateSessionProxyException();
    }
    ZLOG_INFO("EsDirectory::createSessionProxy: Obtained ES Session proxy to directory " << m_directory);
    return m_sessionProxy;
}

} // namespace Receiver
