#pragma once

#include "DeviceSessionIce.h"
#include "NullPhysicalDeviceSessionIntf.h"

#include <IceUtil/Mutex.h>

namespace ZyrCore {

class NullPhysicalDeviceSessionIce;
typedef IceUtil::Handle<NullPhysicalDeviceSessionIce> NullPhysicalDeviceSessionIcePtr;

// The receiver's half of the null device: the pattern every device channel
// follows, with a greeting in each direction. Its servant serves
// NullPhysicalDeviceSessionIceIntf; its peer is the sender's
// NullVirtualDeviceSessionIceIntf. Greetings go to standard output, not the log.
// Any thread; the device's own mutex serialises the two operations and is taken
// before the session mutex.
class NullPhysicalDeviceSessionIce : public virtual NullPhysicalDeviceSessionIntf, public DeviceSessionIce
{
public:
    // The session with its servant in the servant slot, not yet registered.
    static NullPhysicalDeviceSessionIcePtr create(const Ice::CommunicatorPtr& communicator,
                                                  const Ice::ObjectAdapterPtr& adapter);
    ~NullPhysicalDeviceSessionIce() override;

    void helloWorld() const override;
    void printHelloWorld() const override;

private:
    NullPhysicalDeviceSessionIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter);

    mutable IceUtil::Mutex m_deviceMutex;
};

} // namespace ZyrCore
