/*
 * Declares the session of a null device: create() returns it with its servant attached, ready to
 * be greeted.
 */
#pragma once

#include "SenderDeviceSession.h"

namespace TestPeer {

// Null device ("Null"): records helloWorld; greets the receiver's half.
class SenderNullDevice final : public SenderDeviceSession
{
public:
    static IceUtil::Handle<SenderNullDevice> create(const Ice::CommunicatorPtr& communicator,
                                                    const Ice::ObjectAdapterPtr& adapter,
                                                    SenderState& state);
    // Logged after the call returns, so a call that throws leaves no entry.
    void helloReceiver();

private:
    using SenderDeviceSession::SenderDeviceSession;
};

typedef IceUtil::Handle<SenderNullDevice> SenderNullDevicePtr;

} // namespace TestPeer
