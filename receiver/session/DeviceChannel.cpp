/*
 * Switches a device channel on or off and removes it through the session's device factory, keeping
 * every removal failure inside the call.
 */
#include "DeviceChannel.h"

namespace Receiver {

void switchDeviceChannel(const ZyrCore::SessionIntfPtr& device, bool on)
{
    if (!device)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    if (on)
        device->enable();
    else
        device->disable();
}

void removeDeviceChannel(IReceiverSession& session, const ZyrCore::SessionIntfPtr& device,
                         const char* failureText) noexcept
{
    try {
        const ZyrCore::ReceiverSessionIcePtr factory = session.getDeviceFactory();
        // Throwing here sends a missing factory or device through the same logging as a failed
        // remove call.
        if (!factory || !device)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        factory->removeDeviceSession(device->getSessionId());
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR(failureText << e);
    } catch (const std::exception& e) {
        ZLOG_ERROR(failureText << ZyrUtilities::utf8(e.what()));
    } catch (...) {
        ZLOG_ERROR(failureText);
    }
}

} // namespace Receiver
