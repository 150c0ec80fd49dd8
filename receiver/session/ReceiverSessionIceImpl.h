#pragma once

#include "DeviceFactoryIceImpl.h"
#include "ReceiverSessionIntf.h"

#include <ReceiverSessionIceIntf.h>

namespace ZyrCore {

// Servant of the receiver's device factory as the sender sees it. It holds the
// factory three times: as a session (the session operations), as a device
// factory (device kinds, removal) and as the receiver's factory, and lets go in
// the reverse order. The sender's request for a virtual channel is answered at
// once with success; nothing is made.
// Dispatch threads of the factory's adapter.
class ReceiverSessionIceImpl : public virtual ReceiverSessionIceIntf, private DeviceFactoryIceImpl
{
public:
    explicit ReceiverSessionIceImpl(const ReceiverSessionIntfPtr& receiverSession);
    ~ReceiverSessionIceImpl() override;

    void createVirtualChannel_async(const AMD_ReceiverSessionIceIntf_createVirtualChannelPtr& callback,
                                    const std::string& firstText, const std::string& secondText,
                                    const Ice::Current& current) override;

private:
    ReceiverSessionIntfPtr m_receiverSession;
};

} // namespace ZyrCore
