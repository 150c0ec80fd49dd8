#pragma once

#include "DeviceFactoryIceImpl.h"

#include <ReceiverSessionIceIntf.h>

namespace ZyrCore {

// Servant of the receiver's device factory as the sender sees it. The sender's
// request for a virtual channel is answered at once with success; nothing is made.
// Dispatch threads of the factory's adapter.
class ReceiverSessionIceImpl : public virtual ReceiverSessionIceIntf, public DeviceFactoryIceImpl
{
public:
    explicit ReceiverSessionIceImpl(const DeviceFactoryIntfPtr& deviceFactory);
    ~ReceiverSessionIceImpl() override;

    void createVirtualChannel_async(const AMD_ReceiverSessionIceIntf_createVirtualChannelPtr& callback,
                                    const std::string& firstText, const std::string& secondText,
                                    const Ice::Current& current) override;
};

} // namespace ZyrCore
