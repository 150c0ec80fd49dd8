#pragma once

#include "DeviceSessionIntf.h"

namespace ZyrCore {

// The sample null device channel as the receiver sees it: no data, only a greeting.
class NullPhysicalDeviceSessionIntf : public virtual DeviceSessionIntf
{
public:
    ~NullPhysicalDeviceSessionIntf() override;

    // Asks the peer to greet (one-way), when paired and enabled.
    virtual void helloWorld() const = 0;
    // Prints the greeting on standard output.
    virtual void printHelloWorld() const = 0;
};

typedef IceUtil::Handle<NullPhysicalDeviceSessionIntf> NullPhysicalDeviceSessionIntfPtr;

} // namespace ZyrCore
