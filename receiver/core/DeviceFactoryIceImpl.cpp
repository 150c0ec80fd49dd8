/*
 * Answers the peer's calls on a device factory by passing them to the local factory object, whose
 * device kinds are translated one by one before they leave.
 */
#include "DeviceFactoryIceImpl.h"

namespace ZyrCore {

DeviceFactoryIceImpl::DeviceFactoryIceImpl(const DeviceFactoryIntfPtr& deviceFactory)
    : SessionIceImpl(deviceFactory), m_deviceFactory(deviceFactory)
{
}

DeviceFactoryIceImpl::~DeviceFactoryIceImpl() = default;

DeviceType DeviceFactoryIceImpl::toWire(DeviceSessionIntf::DeviceType local)
{
    // Kinds without a case of their own all become DeviceType0, so the peer cannot tell them
    // apart.
    switch (local) {
    case DeviceSessionIntf::DeviceKind9:
        return DeviceType10;
    case DeviceSessionIntf::DeviceKind10:
        return DeviceType9;
    default:
        return DeviceType0;
    }
}

DeviceTypeSequence DeviceFactoryIceImpl::getSupportedDeviceTypes(const Ice::Current&)
{
    const std::vector<DeviceSessionIntf::DeviceType>& local = m_deviceFactory->getSupportedDeviceTypes();
    DeviceTypeSequence wire;
    // Order and duplicates are kept; an empty list gives an empty sequence.
    for (DeviceSessionIntf::DeviceType type : local)
        wire.push_back(toWire(type));
    return wire;
}

void DeviceFactoryIceImpl::removeDeviceSession(const std::string& deviceSessionId, const Ice::Current&)
{
    // Nothing is caught here, so a failed removal reaches the Ice dispatch.
    m_deviceFactory->removeDeviceSession(deviceSessionId);
}

} // namespace ZyrCore
