/*
 * Holds one process-wide Ice communicator behind a mutex: GetInstance builds it on demand, and
 * later callers share it. The registered endpoint is read only during that build, so SetEndpoint
 * must come before it; a later call affects only the next communicator. Both ways of ending it
 * first take the pointer out of the shared state under the mutex, then make the slow Ice calls
 * without it.
 */
#include "LumoCommunicatorSingleton.h"

#include "IceTralvicEndpoint.h"

#include <Ice/Initialize.h>
#include <Ice/LocalException.h>
#include <IceUtil/Exception.h>

#include <mutex>

namespace {

// Built on the first call, so the mutex is ready even for a caller that runs during static
// initialisation.
std::mutex& communicatorHolderMutex()
{
    static std::mutex mutex;
    return mutex;
}

Ice::CommunicatorPtr m_Communicator;
IceTralvicEndpoint* m_CommunicatorEndpoint = nullptr;
bool m_Closed = false; // from the client's end on

} // namespace

Ice::CommunicatorPtr LumoCommunicatorSingleton::GetInstance()
{
    std::lock_guard<std::mutex> lock(communicatorHolderMutex());
    if (m_Communicator)
        return m_Communicator;
    // Close clears the communicator in the same locked section that sets this flag, so a closed
    // holder never has one to return above.
    if (m_Closed)
        throw Ice::CommunicatorDestroyedException(__FILE__, __LINE__);
    Ice::InitializationData data;
    data.properties = Ice::createProperties();
    data.properties->setProperty("Ice.Default.EncodingVersion", "1.0");
    // A receiver that does not answer cannot hold the communicator's end: a
    // connection it has not closed 2 s after ours began to close is closed
    // anyway, and the calls still waiting on it fail.
    data.properties->setProperty("Ice.Override.CloseTimeout", "2000");
    if (m_CommunicatorEndpoint && m_CommunicatorEndpoint->IsSsl()) {
        data.properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
        data.properties->setProperty("IceSSL.DefaultDir",
                                     m_CommunicatorEndpoint->m_InstallDirectory + "/certs");
        data.properties->setProperty("IceSSL.VerifyPeer", "0");
        // Anonymous Diffie-Hellman needs OpenSSL's lowest security level and
        // TLS 1.2 (TLS 1.3 has no anonymous suites).
        data.properties->setProperty("IceSSL.Ciphers", "ADH:@SECLEVEL=0");
        data.properties->setProperty("IceSSL.Protocols", "tls1_2");
    }
    // Ice loads its plug-ins in here, so the SSL properties must already be set. If it throws, the
    // holder stays empty and the next call tries again.
    m_Communicator = Ice::initialize(data);
    return m_Communicator;
}

void LumoCommunicatorSingleton::Destroy()
{
    Ice::CommunicatorPtr communicator;
    {
        std::lock_guard<std::mutex> lock(communicatorHolderMutex());
        if (!m_Communicator)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        communicator = m_Communicator;
        m_Communicator = Ice::CommunicatorPtr();
        m_CommunicatorEndpoint = nullptr;
    }
    // shutdown only begins the end; waitForShutdown blocks until running dispatches finish, so
    // calling this from a servant's callback would deadlock.
    communicator->shutdown();
    communicator->waitForShutdown();
    communicator->destroy();
}

void LumoCommunicatorSingleton::Close()
{
    Ice::CommunicatorPtr communicator;
    {
        std::lock_guard<std::mutex> lock(communicatorHolderMutex());
        // Set even when no communicator exists, so that a start-up still under way cannot make one
        // afterwards.
        m_Closed = true;
        communicator = m_Communicator;
        m_Communicator = Ice::CommunicatorPtr();
        m_CommunicatorEndpoint = nullptr;
    }
    if (communicator)
        communicator->destroy();
}

void LumoCommunicatorSingleton::SetEndpoint(IceTralvicEndpoint* endpoint)
{
    std::lock_guard<std::mutex> lock(communicatorHolderMutex());
    m_CommunicatorEndpoint = endpoint;
}

IceTralvicEndpoint* LumoCommunicatorSingleton::GetEndpoint()
{
    std::lock_guard<std::mutex> lock(communicatorHolderMutex());
    return m_CommunicatorEndpoint;
}
