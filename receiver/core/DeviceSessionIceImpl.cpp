/*
 * Answers the peer's device queries with fixed values, without consulting the session. A derived
 * servant that overrides none of these methods gives the same answers whatever device it serves.
 */
#include "DeviceSessionIceImpl.h"

namespace ZyrCore {

DeviceSessionIceImpl::DeviceSessionIceImpl(const SessionIntfPtr& session) : SessionIceImpl(session) {}

DeviceSessionIceImpl::~DeviceSessionIceImpl() = default;

std::string DeviceSessionIceImpl::getDeviceName(const Ice::Current&)
{
    return "Unknown";
}

std::string DeviceSessionIceImpl::getDeviceId(const Ice::Current&)
{
    return "Unknown";
}

DeviceDescription DeviceSessionIceImpl::getDeviceDescription(const Ice::Current&)
{
    DeviceDescription description;
    description.name = "";
    description.type = DeviceType0;
    return description;
}

} // namespace ZyrCore
