#pragma once

#include "SessionIceImpl.h"

#include <DeviceSessionIceIntf.h>

namespace ZyrCore {

// Servant base of every device session: the session operations forwarded by
// SessionIceImpl, and the device operations, which answer "Unknown" and an empty
// description. A device without operations of its own uses it as its servant.
// Dispatch threads of the session's adapter.
class DeviceSessionIceImpl : public virtual DeviceSessionIceIntf, private SessionIceImpl
{
public:
    explicit DeviceSessionIceImpl(const SessionIntfPtr& session);
    ~DeviceSessionIceImpl() override;

    std::string getDeviceName(const Ice::Current& current) override;
    std::string getDeviceId(const Ice::Current& current) override;
    DeviceDescription getDeviceDescription(const Ice::Current& current) override;
};

} // namespace ZyrCore
