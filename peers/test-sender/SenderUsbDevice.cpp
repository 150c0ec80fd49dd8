/*
 * Carries USB messages between a test and the receiver, and sorts what comes back. The servant
 * passes each incoming message to receive(), which logs it and files it as a hot-plug notice or as
 * a reply. Waiting tests sleep on m_changed until receive() wakes them. m_mutex guards the
 * notices, the device list and the replies.
 */
#include "SenderUsbDevice.h"

#include "DeviceSessionIceImpl.h"

#include <PhysicalUsbDeviceSessionIceIntf.h>
#include <VirtualUsbDeviceSessionIceIntf.h>

#include <Ice/Connection.h>

#include <algorithm>

namespace TestPeer {

namespace {

// The servant keeps a plain pointer to its session, which its base's session
// handle keeps alive.
class UsbServant final : public virtual ZyrUsb::VirtualUsbDeviceSessionIceIntf, private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit UsbServant(SenderUsbDevice* session) : DeviceSessionIceImpl(session), m_session(session) {}
    void SendMsg(const Ice::ByteSeq& message, const Ice::Current&) override { m_session->receive(message); }

private:
    SenderUsbDevice* m_session;
};

} // namespace

SenderUsbDevicePtr SenderUsbDevice::create(const Ice::CommunicatorPtr& communicator,
                                           const Ice::ObjectAdapterPtr& adapter, SenderState& state)
{
    SenderUsbDevicePtr device = new SenderUsbDevice(communicator, adapter, state, "Usb");
    device->serve(new UsbServant(device.get()));
    return device;
}

void SenderUsbDevice::sendMessage(const Ice::ByteSeq& message)
{
    peer<ZyrUsb::PhysicalUsbDeviceSessionIceIntfPrx>()->SendMsg(message);
    record("push.SendMsg", UsbMessageReader::describe(message), message);
}

Ice::ByteSeq SenderUsbDevice::exchange(const Ice::ByteSeq& request, std::chrono::milliseconds limit)
{
    const std::uint32_t sequence = UsbMessageReader::sequenceOf(request);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An old reply under the same number would end the wait at once, so it is dropped. This
        // has to come before the send: afterwards it could remove the new reply.
        m_replies.erase(sequence);
    }
    // Sent without the lock, because receive() needs m_mutex and the reply may arrive before this
    // call returns.
    sendMessage(request);
    return waitForReply(sequence, limit);
}

Ice::ByteSeq SenderUsbDevice::waitForReply(std::uint32_t sequence, std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is tested before sleeping, so a reply that came early is returned at once. It
    // stays in the map, and asking for the same number again finds it again.
    if (!m_changed.wait_for(lock, limit, [&] { return m_replies.count(sequence) != 0; }))
        return {};
    return m_replies[sequence];
}

std::vector<UsbNotice> SenderUsbDevice::notices() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notices;
}

bool SenderUsbDevice::waitForNotices(std::size_t n, std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_notices.size() >= n; });
}

std::vector<std::uint32_t> SenderUsbDevice::devices() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devices;
}

void SenderUsbDevice::dropConnection()
{
    const ZyrCore::SessionIceIntfPrx remote = getRemoteOnewayProxy();
    if (!remote)
        throw std::runtime_error("Usb device session is not paired with the receiver");
    remote->ice_getConnection()->close(Ice::ConnectionCloseForcefully);
}

void SenderUsbDevice::receive(const Ice::ByteSeq& message)
{
    record("SendMsg", UsbMessageReader::describe(message), message);
    UsbNotice notice;
    std::uint32_t sequence = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (UsbMessageReader::readNotice(message, notice)) {
        m_notices.push_back(notice);
        const auto known = std::find(m_devices.begin(), m_devices.end(), notice.devnum);
        // Event 1 adds a device and event 2 removes it. A repeated arrival or the removal of an
        // unlisted device leaves the list alone: for device 7, events 1, 1, 2 give [7], [7], [].
        if (notice.event == 1 && known == m_devices.end())
            m_devices.push_back(notice.devnum);
        else if (notice.event == 2 && known != m_devices.end())
            m_devices.erase(known);
    } else if (UsbMessageReader::readReply(message, sequence)) {
        m_replies[sequence] = message;
    }
    m_changed.notify_all();
}

} // namespace TestPeer
