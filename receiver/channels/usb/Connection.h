#pragma once

#include "SafeList.h"

#include <string>

class Device;
class Channel;
class UsbProtocolMsg;

// One USB device session with a sender, known by its channel's identity (the
// session id): the devices lent to that sender, and the handling of every
// message the sender sends. Each message is checked against its received size
// before any field is read: WDM requests go to the device they name, a cancel
// withdraws a request, and a disable-device request leaves through the USB
// manager's removal signal like an unplug.
// Threads: dispatch on the session's dispatch thread (one message at a time);
// add_device, delete_device, delete_all_devices and identify_device on the USB
// manager's callers while the manager holds its list lock. The device list has
// its own lock, taken after the manager's and never held while calling into the
// manager. Owned by the USB manager.
class Connection final
{
public:
    explicit Connection(Channel& channel);
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    virtual Channel& get_channel() { return m_channel; }
    // Handles one message of the sender and deletes it, whatever happens.
    virtual void dispatch(UsbProtocolMsg* message);
    virtual void wait() {}
    // Connects the device at path and announces it to the sender; a device that
    // cannot be connected is logged and forgotten.
    virtual void add_device(std::string& path);
    virtual void delete_device(std::string& path);
    virtual void delete_all_devices();
    // 1 when the channel's identity (or id) equals this connection's, else 0.
    virtual int identity(Channel& channel);
    virtual int identity(const std::string& id);
    // 1 when one of this connection's devices has that path, else 0.
    virtual int identify_device(std::string& path);
    // The first device with that number; the caller holds the device-list lock.
    virtual Device* get_device(int number);

private:
    void dispatchControl(UsbProtocolMsg& message);
    void dispatchWdm(UsbProtocolMsg& message);

    Channel& m_channel;
    SafeList<Device*> m_devices;
};
