#include "ReceiverSessionIceImpl.h"

namespace ZyrCore {

ReceiverSessionIceImpl::ReceiverSessionIceImpl(const DeviceFactoryIntfPtr& deviceFactory)
    : DeviceFactoryIceImpl(deviceFactory)
{
}

ReceiverSessionIceImpl::~ReceiverSessionIceImpl() = default;

void ReceiverSessionIceImpl::createVirtualChannel_async(
    const AMD_ReceiverSessionIceIntf_createVirtualChannelPtr& callback, const std::string&, const std::string&,
    const Ice::Current&)
{
    callback->ice_response();
}

} // namespace ZyrCore
