#pragma once

#include "DeviceFactoryIntf.h"
#include "SessionIceImpl.h"

#include <DeviceFactoryIceIntf.h>

namespace ZyrCore {

// Servant of a device factory: the session operations (SessionIceImpl), the
// offered device kinds translated to their wire values (local 9 -> 10, 10 -> 9,
// any other -> 0) and removal of a device session by id.
// Dispatch threads of the factory's adapter.
class DeviceFactoryIceImpl : public virtual DeviceFactoryIceIntf, public SessionIceImpl
{
public:
    explicit DeviceFactoryIceImpl(const DeviceFactoryIntfPtr& deviceFactory);
    ~DeviceFactoryIceImpl() override;

    DeviceTypeSequence getSupportedDeviceTypes(const Ice::Current& current) override;
    void removeDeviceSession(const std::string& deviceSessionId, const Ice::Current& current) override;

    static DeviceType toWire(DeviceSessionIntf::DeviceType local);

protected:
    const DeviceFactoryIntfPtr m_deviceFactory;
};

} // namespace ZyrCore
