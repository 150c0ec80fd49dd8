#pragma once

#include "DeviceFactoryIce.h"

#include <vector>

namespace TestSupport {

// What a device factory lists, read the way the factory itself reads it (under
// its session lock), for tests that watch a factory they did not make (a
// receiver session's). Copies, in order. Any thread.
class DeviceFactoryLists final : private ZyrCore::DeviceFactoryIce
{
public:
    static std::vector<ZyrCore::DeviceSessionIntfPtr>
    deviceSessions(const ZyrCore::DeviceFactoryIce& factory)
    {
        return copy(factory, &DeviceFactoryLists::m_deviceSessions);
    }
    static std::vector<ZyrCore::DeviceSessionIntfPtr>
    pairedDeviceSessions(const ZyrCore::DeviceFactoryIce& factory)
    {
        return copy(factory, &DeviceFactoryLists::m_pairedDeviceSessions);
    }

private:
    using List = std::vector<ZyrCore::DeviceSessionIntfPtr> ZyrCore::DeviceFactoryIce::*;

    static std::vector<ZyrCore::DeviceSessionIntfPtr> copy(const ZyrCore::DeviceFactoryIce& factory,
                                                           List list)
    {
        IceUtil::RecMutex::Lock lock(factory.*(&DeviceFactoryLists::m_mutex));
        return factory.*list;
    }
};

} // namespace TestSupport
