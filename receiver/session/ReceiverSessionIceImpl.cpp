#include "ReceiverSessionIceImpl.h"

namespace ZyrCore {

ReceiverSessionIceImpl::ReceiverSessionIceImpl(const ReceiverSessionIntfPtr& receiverSession)
    : DeviceFactoryIceImpl(receiverSession), m_receiverSession(receiverSession)
{
}

// The handles go in the reverse order: the receiver's factory (this member),
// then the device factory and the session (the bases).
ReceiverSessionIceImpl::~ReceiverSessionIceImpl() = default;

void ReceiverSessionIceImpl::createVirtualChannel_async(
    const AMD_ReceiverSessionIceIntf_createVirtualChannelPtr& callback, const std::string&, const std::string&,
    const Ice::Current&)
{
    callback->ice_response();
}

} // namespace ZyrCore
