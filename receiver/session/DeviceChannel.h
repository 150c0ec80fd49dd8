#pragma once

#include "IReceiverSession.h"
#include "Logger.h"
#include "QtString.h"

#include <ReceiverSessionIce.h>

#include <IceUtil/Exception.h>

namespace Receiver {

// What every device-channel wrapper does at its two ends: have the session's
// device factory make the channel (a missing factory is a null-handle error; an
// Ice failure is logged as failureText plus the exception and thrown on), and
// have it remove the channel again (failures logged, never thrown).
// Called on the thread that creates or deletes the wrapper.
template <class Make>
auto createDeviceChannel(IReceiverSession& session, const Make& make, const char* failureText)
    -> decltype(make(*ZyrCore::ReceiverSessionIcePtr()))
{
    try {
        const ZyrCore::ReceiverSessionIcePtr factory = session.getDeviceFactory();
        if (!factory)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        return make(*factory);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR(failureText << e);
        throw;
    }
}

// on: the device session's enable(), off: its disable(); a null device session
// is a null-handle error. Nothing is caught.
void switchDeviceChannel(const ZyrCore::SessionIntfPtr& device, bool on);

void removeDeviceChannel(IReceiverSession& session, const ZyrCore::SessionIntfPtr& device,
                         const char* failureText) noexcept;

} // namespace Receiver
