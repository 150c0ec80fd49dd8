#pragma once

#include "SenderDeviceSession.h"

namespace TestPeer {

// Keyboard and mouse ("KeybdMouse"): records every key (as describeKeyEvent
// writes it), mouse, wheel, lock-state and sync call; answers one-way mouse moves
// supported as the script says, relative moves not.
class SenderKeybdMouseDevice final : public SenderDeviceSession
{
public:
    static IceUtil::Handle<SenderKeybdMouseDevice> create(const Ice::CommunicatorPtr& communicator,
                                                          const Ice::ObjectAdapterPtr& adapter,
                                                          SenderState& state);

private:
    using SenderDeviceSession::SenderDeviceSession;
};

typedef IceUtil::Handle<SenderKeybdMouseDevice> SenderKeybdMouseDevicePtr;

} // namespace TestPeer
