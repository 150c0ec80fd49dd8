// Out-of-line destructors of the abstract session interfaces.
#include "DeviceFactoryIntf.h"
#include "DeviceSessionIntf.h"
#include "SessionIntf.h"
#include "VirtualChannelSessionIntf.h"

namespace ZyrCore {

SessionIntf::~SessionIntf() = default;
DeviceSessionIntf::~DeviceSessionIntf() = default;
DeviceFactoryIntf::~DeviceFactoryIntf() = default;
VirtualChannelSessionIntf::~VirtualChannelSessionIntf() = default;

} // namespace ZyrCore
