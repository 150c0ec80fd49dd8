#pragma once

#include "DeviceSessionIntf.h"
#include "SessionIce.h"

namespace ZyrCore {

// Base of every device session: a SessionIce seen as a DeviceSessionIntf, so that
// a device factory keeps every kind of device session in one list. Adds no state.
// A device class derives from it and from its own local interface, and builds
// itself with its servant in a static create(communicator, adapter).
class DeviceSessionIce : public virtual DeviceSessionIntf, public SessionIce
{
public:
    DeviceSessionIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter);
    ~DeviceSessionIce() override;
};

typedef IceUtil::Handle<DeviceSessionIce> DeviceSessionIcePtr;

} // namespace ZyrCore
