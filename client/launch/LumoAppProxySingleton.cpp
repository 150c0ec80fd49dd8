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

} // namespace

ZyrTralvic::IIceAppPrx LumoAppProxySingleton::GetInstance()
{
    std::lock_guard<std::mutex> lock(appProxyHolderMutex());
    if (m_AppProxy)
        return m_AppProxy;
    // Without a receiver that announced itself there is nothing to reach (and
    // no communicator is made for it).
    const std::string text = m_Endpoint ? m_Endpoint->GetProxyString() : std::string();
    if (text.empty())
        return m_AppProxy;
    Ice::ObjectPrx object = LumoCommunicatorSingleton::GetInstance()->stringToProxy(text);
    m_AppProxy = ZyrTralvic::IIceAppPrx::checkedCast(object);
    return m_AppProxy;
}

void LumoAppProxySingleton::Destroy()
{
    std::lock_guard<std::mutex> lock(appProxyHolderMutex());
    m_AppProxy = ZyrTralvic::IIceAppPrx();
    m_Endpoint = nullptr;
}

void LumoAppProxySingleton::SetEndpoint(IceTralvicEndpoint* endpoint)
{
    std::lock_guard<std::mutex> lock(appProxyHolderMutex());
    m_Endpoint = endpoint;
}
