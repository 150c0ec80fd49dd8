#pragma once

#include "IUsbChannel.h"

#include <PhysicalUsbDeviceSessionIceIntf.h>

#include <mutex>
#include <string>

class Connection;

namespace ZyrUsb {
class PhysicalUsbDeviceSessionIce;
}

// The bridge between one USB device session and the USB stack: registered with
// the USB manager under the session id, it hands the sender's messages to its
// Connection and the stack's replies and notices to the session.
//
// A message from the sender is handed on as it came (the connection checks
// its header); without a connection it is dropped with an ERROR line.
//
// Threads: RecvMsg on the session's dispatch thread; SendMsg from any thread
// of the USB stack; close and the destructor from the session's owner, never
// from a USB thread (ending the connection joins the devices' threads). A
// message is dispatched under the channel's connection lock, which ending the
// connection takes too, so the connection never goes while it handles a
// message. Lock order: the connection lock, then the USB manager's.
// Ownership: owned by its session, which it must not outlive; the connection
// belongs to the USB manager.
class Channel final : public IUsbChannel
{
public:
    explicit Channel(ZyrUsb::PhysicalUsbDeviceSessionIce& session);
    ~Channel() override;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    const std::string& get_identity() const override { return m_identity; }
    // Passes one message of the sender to the connection, which owns it from then on.
    void RecvMsg(const ZyrUsb::PhysicalUsbBufferIce& msg);
    // Sends the message's first MsgSize bytes through the session; the caller keeps msg.
    void SendMsg(UsbProtocolMsg& msg) override;
    // Ends the connection (the USB manager returns its devices); later calls do nothing.
    void close();
    // Whether the channel still has a connection at the USB manager.
    bool has_connection();

private:
    // Removes the registration at the USB manager, once.
    void end_connection();

    ZyrUsb::PhysicalUsbDeviceSessionIce& m_session;
    const std::string m_identity;
    std::mutex m_connectionMutex; // guards the two below; held while a message is dispatched
    Connection* m_connection = nullptr;
    bool m_registered = true; // RemoveConnection still to be called
};
