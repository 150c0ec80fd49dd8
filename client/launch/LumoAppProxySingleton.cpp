#include "LumoAppProxySingleton.h"

#include "IceTralvicEndpoint.h"
#include "LumoCommunicatorSingleton.h"

#include <mutex>

namespace {

std::mutex& appProxyHolderMutex()
{
    static std::mutex mutex;
    return mutex;
}

ZyrTralvic::IIceAppPrx m_AppProxy;
IceTralvicEndpoint* m_Endpoint = nullptr;
unsigned long m_Releases = 0; // Destroy calls so far: a proxy made before one is not kept

} // namespace

ZyrTralvic::IIceAppPrx LumoAppProxySingleton::GetInstance()
{
    std::string text;
    unsigned long releases = 0;
    {
        std::lock_guard<std::mutex> lock(appProxyHolderMutex());
        if (m_AppProxy)
            return m_AppProxy;
        // Without a receiver that announced itself there is nothing to reach
        // (and no communicator is made for it).
        text = m_Endpoint ? m_Endpoint->GetProxyString() : std::string();
        if (text.empty())
            return m_AppProxy;
        releases = m_Releases;
    }
    // The checked cast asks the receiver, which may never answer: it is made
    // without the holder's lock, which the client's end takes (Destroy) before
    // it closes the communicator that ends the call.
    Ice::ObjectPrx object = LumoCommunicatorSingleton::GetInstance()->stringToProxy(text);
    const ZyrTralvic::IIceAppPrx made = ZyrTralvic::IIceAppPrx::checkedCast(object);
    std::lock_guard<std::mutex> lock(appProxyHolderMutex());
    if (!m_AppProxy && releases == m_Releases)
        m_AppProxy = made;
    return m_AppProxy ? m_AppProxy : made;
}

void LumoAppProxySingleton::Destroy()
{
    std::lock_guard<std::mutex> lock(appProxyHolderMutex());
    m_AppProxy = ZyrTralvic::IIceAppPrx();
    m_Endpoint = nullptr;
    ++m_Releases;
}

void LumoAppProxySingleton::SetEndpoint(IceTralvicEndpoint* endpoint)
{
    std::lock_guard<std::mutex> lock(appProxyHolderMutex());
    m_Endpoint = endpoint;
}
