/*
 * Takes the sender's messages for one USB session, checks their sizes and routes them by type to
 * the device they name. A control message withdraws a request or hands a device back through the
 * USB manager; a WDM message is decoded against its device and answered on the channel. The device
 * list is shared between the dispatching thread and the calls that add, find and delete devices,
 * so it is walked under its own lock. A device enters the list only once it is connected.
 */
#include "Connection.h"

#include "CAutoLock.h"
#include "Device.h"
#include "Channel.h"
#include "Logger.h"
#include "UsbManager.h"
#include "UsbProtocolMsg.h"
#include "UsbWire.h"
#include "WdmRequests.h"

#include <memory>

using namespace UsbWire;

namespace {
const char* const AddDeviceText = "virtual void Connection::add_device(std::string&)";
const char* const DispatchText = "virtual void Connection::dispatch(UsbProtocolMsg*)";
} // namespace

Connection::Connection(Channel& channel) : m_channel(channel) {}

Connection::~Connection()
{
    delete_all_devices();
}

void Connection::dispatch(UsbProtocolMsg* received)
{
    // Taking ownership first frees the message on each return below and when a handler throws.
    std::unique_ptr<UsbProtocolMsg> message(received);
    // The claimed size must cover the header and fit the bytes held: a block of 40 bytes that
    // claims 41 is refused.
    if (!message || message->GetBlockSize() < HeaderSize || message->GetMsgSize() < HeaderSize ||
        message->GetMsgSize() > message->GetBlockSize()) {
        ZLOG_ERROR(DispatchText << " - Invalid message size");
        return;
    }
    switch (message->GetMsgType()) {
    case ControlMessage:
        return dispatchControl(*message);
    case WdmMessage:
        return dispatchWdm(*message);
    case UsbMessage:
        return;
    default:
        ZLOG_ERROR(DispatchText << " - Unknown message");
    }
}

void Connection::dispatchControl(UsbProtocolMsg& message)
{
    const unsigned char* block = message.GetMsgData();
    const std::uint32_t code = message.Holds(ControlCodeAt, 4) ? get32(block + ControlCodeAt) : 0;
    if ((code == Cancel && !message.Holds(0, CancelSize)) ||
        (code == DisableDevice && !message.Holds(0, DisableDeviceSize))) {
        ZLOG_ERROR(DispatchText << " - Message too short");
        return;
    }
    if (code == Cancel) {
        CAutoLock lock(m_devices);
        Device* device = get_device(static_cast<int>(get32(block + ControlDeviceNumAt)));
        if (!device)
            return;
        try {
            device->cancel_pending_req(get32(block + CancelSequenceNumAt), get64(block + CancelPipeHandleAt));
        } catch (...) {
            ZLOG_ERROR(DispatchText << " - failed cancel request");
        }
    } else if (code == DisableDevice) {
        std::string path;
        {
            // The path is copied out so that the lock is released before the manager is called.
            // The manager's callers take its list lock first and this one second, so holding this
            // one here could deadlock.
            CAutoLock lock(m_devices);
            Device* device = get_device(static_cast<int>(get32(block + ControlDeviceNumAt)));
            if (!device)
                return;
            path = device->get_devpath();
        }
        try {
            UsbManager::Instance()->SignalDeleteDev(path);
        } catch (...) {
            ZLOG_ERROR(DispatchText << " - failed disable request");
        }
    }
}

void Connection::dispatchWdm(UsbProtocolMsg& message)
{
    if (!message.Holds(UrbAt, 0)) {
        ZLOG_ERROR(DispatchText << " - Message too short");
        return;
    }
    // Held through the whole decode, because delete_device needs the same lock and so cannot free
    // the device while a handler uses it.
    CAutoLock lock(m_devices);
    Device* device = get_device(static_cast<int>(get32(message.GetMsgData() + WdmDeviceNumAt)));
    if (!device)
        return;
    try {
        decode_wdm_msg(m_channel, device, message);
    } catch (...) {
        // The request handlers answered the sender where they could.
    }
}

void Connection::add_device(std::string& path)
{
    std::unique_ptr<Device> device(new Device(*this, m_channel));
    try {
        device->connect(path);
    } catch (...) {
        // The destructor announces no removal here, since a failed connect leaves the device
        // marked as not connected.
        device.reset();
        ZLOG_ERROR(AddDeviceText << " - Device connect failed");
        return;
    }
    Device* added = device.get();
    {
        CAutoLock lock(m_devices);
        m_devices.push_back(device.release());
    }
    // Announced only after listing, so that a request the sender makes in reply finds the device
    // by its number.
    added->inform_vusb();
}

void Connection::delete_device(std::string& path)
{
    CAutoLock lock(m_devices);
    for (auto it = m_devices.begin(); it != m_devices.end(); ++it)
        if ((*it)->identity(path)) {
            Device* device = *it;
            // Erasing invalidates the iterator, so the loop ends with this first match.
            m_devices.erase(it);
            delete device;
            return;
        }
}

void Connection::delete_all_devices()
{
    CAutoLock lock(m_devices);
    for (Device* device : m_devices)
        delete device;
    m_devices.clear();
}

int Connection::identity(Channel& channel)
{
    return channel.get_identity() == m_channel.get_identity() ? 1 : 0;
}

int Connection::identity(const std::string& id)
{
    return id == m_channel.get_identity() ? 1 : 0;
}

int Connection::identify_device(std::string& path)
{
    CAutoLock lock(m_devices);
    for (Device* device : m_devices)
        if (device->identity(path))
            return 1;
    return 0;
}

// Gives nullptr for an unknown number; the dispatch methods then drop the message without a log
// line.
Device* Connection::get_device(int number)
{
    for (Device* device : m_devices)
        if (device->get_devnum() == number)
            return device;
    return nullptr;
}
