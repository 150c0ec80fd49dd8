#pragma once

#include "DeviceSessionIntf.h"

#include <string>
#include <vector>

namespace ZyrCore {

// A session that owns device sessions and through which the two sides create them.
class DeviceFactoryIntf : public virtual SessionIntf
{
public:
    ~DeviceFactoryIntf() override;

    // The device kinds this factory offers; fixed after construction, so the
    // reference stays valid for the factory's life.
    virtual const std::vector<DeviceSessionIntf::DeviceType>& getSupportedDeviceTypes() const = 0;
    // Forgets and destroys the device session with this session id; an unknown id
    // changes nothing.
    virtual void removeDeviceSession(const std::string& deviceSessionId) = 0;
};

typedef IceUtil::Handle<DeviceFactoryIntf> DeviceFactoryIntfPtr;

} // namespace ZyrCore
