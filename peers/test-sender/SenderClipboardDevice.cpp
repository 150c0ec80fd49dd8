#include "SenderClipboardDevice.h"

#include "DeviceSessionIceImpl.h"

#include <ClipboardSessionIceIntf.h>

namespace TestPeer {

namespace {

// The servant keeps a plain pointer to its session, which its base's session
// handle keeps alive.
class ClipboardServant final : public virtual ZyrClipboard::ClipboardDeviceSessionIceIntf,
                               private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit ClipboardServant(SenderClipboardDevice* session) : DeviceSessionIceImpl(session), m_session(session) {}

    void setClipboardTypes(const Ice::StringSeq& types, const Ice::Current&) override
    {
        std::string list;
        for (const std::string& type : types)
            list += (list.empty() ? "" : ",") + type;
        m_session->record("setClipboardTypes", list);
    }
    void selectClipboardType(const ZyrClipboard::ClipboardTypeInfo& typeInfo, const Ice::Current&) override
    {
        m_session->record("selectClipboardType", typeInfo.type);
    }
    void getClipboardData_async(const ZyrClipboard::AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr& callback,
                                const Ice::Current&) override
    {
        const ZyrClipboard::ClipboardData data = m_session->offeredData();
        m_session->record("getClipboardData", std::to_string(data.bytes.size()));
        callback->ice_response(data);
    }
    void setClipboardFormatFilterString(const std::string& filter, const Ice::Current&) override
    {
        m_session->record("setClipboardFormatFilterString", filter);
    }
    void setClipboardChunkSize(Ice::Int chunkSize, const Ice::Current&) override
    {
        m_session->record("setClipboardChunkSize", std::to_string(chunkSize));
    }
    void getInterfaceVersion(Ice::Int& version, const Ice::Current&) override
    {
        version = 1;
        m_session->record("getInterfaceVersion", "1");
    }
    void setClipboardData(const ZyrClipboard::ClipboardData& data, const Ice::Current&) override
    {
        m_session->record("setClipboardData",
                          "size=" + std::to_string(data.size) + " remaining=" + std::to_string(data.remaining),
                          data.bytes);
    }

private:
    SenderClipboardDevice* m_session;
};

} // namespace

SenderClipboardDevicePtr SenderClipboardDevice::create(const Ice::CommunicatorPtr& communicator,
                                                       const Ice::ObjectAdapterPtr& adapter,
                                                       SenderState& state)
{
    SenderClipboardDevicePtr device =
        new SenderClipboardDevice(communicator, adapter, state, "Clipboard");
    device->serve(new ClipboardServant(device.get()));
    return device;
}

void SenderClipboardDevice::offerData(const ZyrClipboard::ClipboardData& data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_offered = data;
}

ZyrClipboard::ClipboardData SenderClipboardDevice::offeredData() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_offered;
}

void SenderClipboardDevice::announceTypes(const Ice::StringSeq& types)
{
    peer<ZyrClipboard::ClipboardDeviceSessionIceIntfPrx>()->setClipboardTypes(types);
    record("push.setClipboardTypes", std::to_string(types.size()));
}

void SenderClipboardDevice::selectType(const std::string& type)
{
    ZyrClipboard::ClipboardTypeInfo info;
    info.type = type;
    info.reserved = 0;
    peer<ZyrClipboard::ClipboardDeviceSessionIceIntfPrx>()->selectClipboardType(info);
    record("push.selectClipboardType", type);
}

ZyrClipboard::ClipboardData SenderClipboardDevice::fetchData()
{
    ZyrClipboard::ClipboardData data;
    peer<ZyrClipboard::ClipboardDeviceSessionIceIntfPrx>()->getClipboardData(data);
    record("push.getClipboardData", std::to_string(data.bytes.size()), data.bytes);
    return data;
}

void SenderClipboardDevice::sendData(const ZyrClipboard::ClipboardData& data)
{
    peer<ZyrClipboard::ClipboardDeviceSessionIceIntfPrx>()->setClipboardData(data);
    record("push.setClipboardData", std::to_string(data.bytes.size()), data.bytes);
}

} // namespace TestPeer
