// The enterprise directory's life and the operations that work through the
// user's session: host list, settings, re-authentication.
#include "EsDirectory.h"

#include "InstanceOnce.h"
#include "Logger.h"
#include "QtString.h"
#include "ZyrEsExceptions.h"

#include <Ice/Exception.h>

#include <QMutex>

#include <cstdlib>

namespace Receiver {

using ZyrUtilities::utf8;

std::atomic<EsDirectory*> EsDirectory::m_instance{nullptr};

EsDirectory* EsDirectory::Instance()
{
    static QMutex mutex;
    return instanceOnce(m_instance, mutex, [] {
        EsDirectory* directory = new EsDirectory(nullptr, nullptr);
        // Registered inside the creating function, so the exit handler is added only when a
        // directory has been constructed.
        std::atexit(destroyEsDirectory);
        return directory;
    });
}

void EsDirectory::destroyEsDirectory()
{
    // Null when the directory was already deleted, since the destructor clears m_instance.
    if (EsDirectory* directory = m_instance.load())
        delete directory;
}

EsDirectory::EsDirectory(QWidget*, const char*)
    : m_port(42963), m_esConfigFile(QStringLiteral("/etc/opt/vadidurarizu/tralvic/") + QStringLiteral("esconfig"))
{
}

EsDirectory::~EsDirectory()
{
    EsDirectory* self = this;
    // Clears the shared pointer only if it names this object, so deleting another instance leaves
    // the singleton reachable. The local copy is needed because a failed exchange overwrites its
    // first argument.
    m_instance.compare_exchange_strong(self, nullptr);
    endServiceSession();
    clearCredentials();
}

// Ends the remote session first, while the communicator can still carry the call, then destroys
// the communicator. Each step has its own try block, so an Ice failure in the first does not skip
// the second. Without a communicator it returns at once, which makes a repeated call harmless.
void EsDirectory::endServiceSession()
{
    if (!m_communicator)
        return;
    try {
        if (m_sessionProxy)
            m_directoryProxy->destroySession(m_sessionProxy);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("EsDirectory::~EsDirectory: Unhandled ice exception: " << e);
    }
    m_sessionProxy = nullptr;
    // The communicator goes in any case, also after the service failed to end
    // the session: one merely let go keeps its threads and its connection
    // running into the process's exit, which Ice leaves undefined (it reports
    // "communicator not destroyed during global destruction"). A failure of it
    // is logged twice on purpose: destroyCommunicator's own line, then the
    // destructor's.
    try {
        destroyCommunicator();
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("EsDirectory::~EsDirectory: Unhandled ice exception: " << e);
    }
    m_communicator = nullptr;
}

QString EsDirectory::getDirectory()
{
    return m_directory;
}

QStringList EsDirectory::getDirectories()
{
    return m_directories;
}

// The old list is dropped before anything is tried, and the new one is stored only after
// createSessionProxy() has succeeded with it. After a failure getDirectories() is therefore empty,
// not the previous list.
void EsDirectory::setDirectory(QStringList locations)
{
    m_directories.clear();
    if (locations.isEmpty()) {
        ZLOG_DEBUG("EsDirectory::setDirectory: no directory location was set!");
        throw ZyrEs::SetDirectoryException();
    }
    try {
        createSessionProxy(locations);
        m_directories = locations;
    } catch (const ZyrEs::CreateSessionProxyException& e) {
        ZLOG_ERROR("EsDirectory::setDirectory " << e);
        throw ZyrEs::SetDirectoryException();
    }
}

// Runs one remote call on the session that createSessionProxy() gives for the stored locations. A
// failure to get the session and an Ice failure of the call are both logged and rethrown as
// Failure, so callers handle one exception type per operation. Failure is named by the caller,
// Call is deduced; results come back through what the lambda captures.
template <class Failure, class Call>
void EsDirectory::throughSession(const char* caller, const char* iceText, const char* userText, Call call)
{
    ZyrEs::EnterpriseServiceSessionPrx session;
    try {
        session = createSessionProxy(getDirectories());
    } catch (const ZyrEs::CreateSessionProxyException& e) {
        ZLOG_ERROR(caller << " " << e);
        throw Failure();
    }
    try {
        call(session);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR(caller << iceText << e);
        ZLOG_ERROR(userText << m_domain << "\\" << m_userName << " in directory " << getDirectory());
        throw Failure();
    }
}

std::vector<std::string> EsDirectory::getHostNames()
{
    std::vector<std::string> hosts;
    throughSession<ZyrEs::LookupMySystemsException>(
        "EsDirectory::getHostNames", ": Ice::Exception:    ", "    Ice Exception looking up host names for user ",
        [&](const ZyrEs::EnterpriseServiceSessionPrx& session) { hosts = session->lookupMySystems(); });
    // The call worked but the service listed no host; this gets an exception of its own, apart
    // from the failed lookup above.
    if (hosts.empty()) {
        ZLOG_ERROR("EsDirectory::getHostNames: retreiving hostnames failed!");
        throw ZyrEs::LookupMySystemsNoneException();
    }
    return hosts;
}

// The map goes both ways: its content is sent with the request and replaced by the answer. If the
// call throws, the assignment does not happen and the caller's map keeps its old content.
EsDirectory::Dictionary EsDirectory::getSettings(Dictionary& settings)
{
    throughSession<ZyrEs::GetUserSettingsException>(
        "EsDirectory::getSettings", ": Ice::Exception: ", "    Ice Exception getting user settings ",
        [&](const ZyrEs::EnterpriseServiceSessionPrx& session) { settings = session->getUserSettings(settings); });
    return settings;
}

void EsDirectory::setSettings(Dictionary& settings)
{
    throughSession<ZyrEs::SetUserSettingsException>(
        "EsDirectory::setSettings", ": Ice::Exception:    ", "    Ice Exception saving user settings ",
        [&](const ZyrEs::EnterpriseServiceSessionPrx& session) { session->setUserSettings(settings); });
}

// Ends the held session, if there is one, then asks for a new one with the stored locations. When
// ending it fails with an Ice exception, the call logs that and returns normally with the old
// proxy still held, so a normal return does not prove a new session. Exceptions of
// createSessionProxy() reach the caller unchanged, unlike in throughSession().
void EsDirectory::reAuthenticateDirectory()
{
    try {
        if (m_sessionProxy) {
            m_directoryProxy->destroySession(m_sessionProxy);
            m_sessionProxy = nullptr;
        }
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("EsDirectory::invalidateProxy: Unhandled ice exception: " << e);
        return;
    }
    createSessionProxy(getDirectories());
}

} // namespace Receiver
