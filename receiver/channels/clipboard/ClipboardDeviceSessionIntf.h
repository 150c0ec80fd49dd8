#pragma once

#include "DeviceSessionIntf.h"

#include <ClipboardSessionIceIntf.h>

#include <string>
#include <vector>

namespace ZyrClipboard {

// The clipboard device session as the clipboard endpoints see it: seven calls
// to the sender (made only while the session is usable, that is connected,
// enabled and alive) and seven incoming operations through which the sender's
// calls enter the receiver. Reference counted; held through
// ClipboardDeviceSessionIntfPtr.
class ClipboardDeviceSessionIntf : public virtual ZyrCore::DeviceSessionIntf
{
public:
    ~ClipboardDeviceSessionIntf() override;

    // To the sender. Ice failures are logged and mark the session not alive;
    // nothing is thrown. getClipboardData leaves data as it was when no answer came.
    virtual void setClipboardTypes(const std::vector<std::string>& types) = 0;
    virtual void selectClipboardType(const ClipboardTypeInfo& info) = 0;
    virtual void getClipboardData(ClipboardData& data) = 0;
    virtual void setClipboardFormatFilterString(const std::string& filter) = 0;
    virtual void setClipboardChunkSize(int size) = 0;
    // The sender's version: 1 without asking while not usable, 0 when asking fails.
    virtual void getInterfaceVersion(int& version) = 0;
    virtual void setClipboardData(const ClipboardData& data) = 0;

    // From the sender (the servant's dispatch thread; the pull of a remote
    // clipboard also feeds doSetClipboardData and doSetClipboardTypes).
    virtual void doSetClipboardTypes(const std::vector<std::string>& types) = 0;
    virtual void doSelectClipboardType(const ClipboardTypeInfo& info) = 0;
    virtual void doGetClipboardData_async(const AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr& callback) = 0;
    virtual void doSetClipboardFormatFilterString(const std::string& filter) = 0;
    virtual void doSetClipboardChunkSize(int size) = 0;
    virtual void doGetInterfaceVersion(int& version) = 0;
    virtual void doSetClipboardData(const ClipboardData& data) = 0;
};

typedef IceUtil::Handle<ClipboardDeviceSessionIntf> ClipboardDeviceSessionIntfPtr;

} // namespace ZyrClipboard
