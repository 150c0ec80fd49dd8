#pragma once

#include "ClipboardDeviceSessionIntf.h"
#include "DeviceSessionIceImpl.h"

#include <ClipboardSessionIceIntf.h>

namespace ZyrClipboard {

// The servant through which a sender reaches the receiver's clipboard device
// session: each clipboard operation goes unchanged to the session's incoming
// side (getClipboardData asynchronously, answered later through its callback);
// the session and device operations are served by the framework's base.
// Dispatch thread of the session's adapter; no state but the session handle,
// which keeps the session alive while the servant exists. An empty handle
// answers every clipboard operation with IceUtil::NullHandleException.
class ClipboardDeviceSessionIceImpl final : public virtual ClipboardDeviceSessionIceIntf,
                                            private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit ClipboardDeviceSessionIceImpl(const ClipboardDeviceSessionIntfPtr& session);
    ~ClipboardDeviceSessionIceImpl() override;

    void setClipboardTypes(const Ice::StringSeq& types, const Ice::Current& current) override;
    void selectClipboardType(const ClipboardTypeInfo& info, const Ice::Current& current) override;
    void getClipboardData_async(const AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr& callback,
                                const Ice::Current& current) override;
    void setClipboardFormatFilterString(const std::string& filter, const Ice::Current& current) override;
    void setClipboardChunkSize(Ice::Int size, const Ice::Current& current) override;
    void getInterfaceVersion(Ice::Int& version, const Ice::Current& current) override;
    void setClipboardData(const ClipboardData& data, const Ice::Current& current) override;

private:
    ClipboardDeviceSessionIntf& session();

    ClipboardDeviceSessionIntfPtr m_clipboardSession;
};

} // namespace ZyrClipboard
