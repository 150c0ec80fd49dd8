#include "IceFacade.h"

#include "Logger.h"
#include "QtString.h"

#include <IceUtil/Exception.h>

namespace Receiver {

IceFacade* IceFacade::Instance()
{
    static IceFacade* facade = new IceFacade();
    return facade;
}

void IceFacade::init(const Ice::CommunicatorPtr& communicator)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_communicator = communicator;
}

Ice::CommunicatorPtr IceFacade::getCommunicator() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_communicator;
}

void IceFacade::enableDefaultRouter(const std::string&, const std::string&)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_communicator)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    try {
        m_router = m_communicator->getDefaultRouter();
    } catch (const Ice::Exception& e) {
        ZLOG_ERROR("IceFacade::createRouterSession: " << e << " getting default router!");
    }
}

Ice::RouterPrx IceFacade::getRouter() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_router;
}

} // namespace Receiver
