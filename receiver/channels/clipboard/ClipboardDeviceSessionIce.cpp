#include "ClipboardDeviceSessionIce.h"

#include "ClipboardSessionListener.h"
#include "DeviceSessionIceImpl.h"
#include "ReceiverSessionIce.h"

#include <ClipboardSessionIceIntf.h>

#include <Ice/Ice.h>

#include <algorithm>

namespace ZyrClipboard {

ClipboardSessionListener::~ClipboardSessionListener() = default;

namespace {

// Servant of the clipboard half: until the clipboard transfer lands, the
// sender's announcements are taken and its data requests answered empty.
class ClipboardServant final : public virtual ClipboardDeviceSessionIceIntf, private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit ClipboardServant(const ZyrCore::SessionIntfPtr& session) : DeviceSessionIceImpl(session) {}

    void setClipboardTypes(const Ice::StringSeq&, const Ice::Current&) override {}
    void selectClipboardType(const ClipboardTypeInfo&, const Ice::Current&) override {}
    void getClipboardData_async(const AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr& callback,
                                const Ice::Current&) override
    {
        callback->ice_response(ClipboardData{0, Ice::ByteSeq(), 0});
    }
    void setClipboardFormatFilterString(const std::string&, const Ice::Current&) override {}
    void setClipboardChunkSize(Ice::Int, const Ice::Current&) override {}
    void getInterfaceVersion(Ice::Int& version, const Ice::Current&) override { version = 1; }
    void setClipboardData(const ClipboardData&, const Ice::Current&) override {}
};

} // namespace

ClipboardDeviceSessionIcePtr ClipboardDeviceSessionIce::create(const Ice::CommunicatorPtr& communicator,
                                                               const Ice::ObjectAdapterPtr& adapter)
{
    ClipboardDeviceSessionIcePtr session = new ClipboardDeviceSessionIce(communicator, adapter);
    session->setServant(new ClipboardServant(session));
    return session;
}

ClipboardDeviceSessionIce::ClipboardDeviceSessionIce(const Ice::CommunicatorPtr& communicator,
                                                     const Ice::ObjectAdapterPtr& adapter)
    : DeviceSessionIce(communicator, adapter)
{
}

ClipboardDeviceSessionIce::~ClipboardDeviceSessionIce() = default;

bool ClipboardDeviceSessionIce::isSupported()
{
    return true;
}

void ClipboardDeviceSessionIce::enable()
{
    {
        IceUtil::RecMutex::Lock lock(m_mutex);
        const bool before = m_isEnabled;
        DeviceSessionIce::enable();
        if (m_isEnabled == before)
            return;
    }
    notifyEnabled(true);
}

void ClipboardDeviceSessionIce::disable()
{
    {
        IceUtil::RecMutex::Lock lock(m_mutex);
        const bool before = m_isEnabled;
        DeviceSessionIce::disable();
        if (m_isEnabled == before)
            return;
    }
    notifyEnabled(false);
}

void ClipboardDeviceSessionIce::notifyEnabled(bool on)
{
    std::vector<ClipboardSessionListener*> listeners;
    {
        IceUtil::RecMutex::Lock lock(m_mutex);
        listeners = m_listeners;
    }
    const std::string id = getSessionId();
    for (ClipboardSessionListener* listener : listeners)
        listener->clipboardEnabled(id, on);
}

void ClipboardDeviceSessionIce::destroy()
{
    std::vector<ClipboardSessionListener*> listeners;
    {
        IceUtil::RecMutex::Lock lock(m_mutex);
        listeners.swap(m_listeners);
    }
    const std::string id = getSessionId();
    for (ClipboardSessionListener* listener : listeners)
        listener->clipboardSessionEnded(id);
    DeviceSessionIce::destroy();
}

void ClipboardDeviceSessionIce::addListener(ClipboardSessionListener* listener)
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void ClipboardDeviceSessionIce::removeListener(ClipboardSessionListener* listener)
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

} // namespace ZyrClipboard

// The device factory's clipboard operation.
ZyrClipboard::ClipboardDeviceSessionIcePtr ZyrCore::ReceiverSessionIce::createClipboardDevice()
{
    const ZyrClipboard::ClipboardDeviceSessionIcePtr device =
        ZyrClipboard::ClipboardDeviceSessionIce::create(m_communicator, adapterForDevices());
    createDeviceSession(device, "createClipboardDevice", [](const SenderSessionIceIntfPrx& sender) -> Ice::ObjectPrx {
        return sender->createClipboardDevice();
    });
    return device;
}
