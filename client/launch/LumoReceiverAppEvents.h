#pragma once

// The servant base of the receiver application's one callback (IIceAppEvents:
// OnExit), with the handler the subclass implements the remote operation by.
// Threads: the handler runs on a dispatch thread of the client's communicator.

#include "IceTralvicTypeInfo.h"

class LumoReceiverAppEvents : public ZyrTralvic::IIceAppEvents
{
public:
    virtual void OnExit() = 0;
};
