#include "IceAppFactory.h"

namespace ZyrTralvic {

IceAppFactory* IceAppFactory::m_instance = nullptr;

IceAppFactory::~IceAppFactory() = default;

IceAppFactory* IceAppFactory::getInstance()
{
    return m_instance;
}

void IceAppFactory::setInstance(IceAppFactory* factory)
{
    m_instance = factory;
}

IIceAppPtr IceAppFactory::createIceApp(Ice::ObjectAdapterPtr adapter, Receiver::IReceiverApplication& app)
{
    // Never calls itself: only a factory that overrides the operation can answer.
    if (!m_instance || m_instance == this)
        throw IIceFailedException();
    return m_instance->createIceApp(adapter, app);
}

} // namespace ZyrTralvic
