/*
 * Hands the communicator and adapter to SessionIce, whose destructor also does the teardown.
 */
#include "DeviceSessionIce.h"

namespace ZyrCore {

DeviceSessionIce::DeviceSessionIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter)
    : SessionIce(communicator, adapter)
{
}

DeviceSessionIce::~DeviceSessionIce() = default;

} // namespace ZyrCore
