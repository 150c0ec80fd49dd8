#pragma once

#include "SenderDeviceSession.h"

namespace TestPeer {

// USB ("Usb"): records the receiver's USB messages with their bytes; sends USB
// messages to the receiver's half.
class SenderUsbDevice final : public SenderDeviceSession
{
public:
    static IceUtil::Handle<SenderUsbDevice> create(const Ice::CommunicatorPtr& communicator,
                                                   const Ice::ObjectAdapterPtr& adapter,
                                                   SenderState& state);
    void sendMessage(const Ice::ByteSeq& message);

private:
    using SenderDeviceSession::SenderDeviceSession;
};

typedef IceUtil::Handle<SenderUsbDevice> SenderUsbDevicePtr;

} // namespace TestPeer
