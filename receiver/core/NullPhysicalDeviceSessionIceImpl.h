#pragma once

#include "DeviceSessionIceImpl.h"
#include "NullPhysicalDeviceSessionIntf.h"

#include <NullPhysicalDeviceSessionIceIntf.h>

namespace ZyrCore {

// Servant of the receiver's null device: the sender's helloWorld prints the
// greeting, whatever the session's state. Dispatch threads of the session's adapter.
class NullPhysicalDeviceSessionIceImpl : public virtual NullPhysicalDeviceSessionIceIntf,
                                         private DeviceSessionIceImpl
{
public:
    explicit NullPhysicalDeviceSessionIceImpl(const NullPhysicalDeviceSessionIntfPtr& session);
    ~NullPhysicalDeviceSessionIceImpl() override;

    void helloWorld(const Ice::Current& current) override;

private:
    const NullPhysicalDeviceSessionIntfPtr m_nullSession;
};

} // namespace ZyrCore
