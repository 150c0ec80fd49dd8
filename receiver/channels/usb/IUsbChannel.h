#pragma once

#include <string>

class UsbProtocolMsg;

// The USB core's way to the sender: one per USB device session. Its identity
// is that session's id, by which the USB manager keeps the session's connection.
//
// A channel registers itself with UsbManager::Instance()->AddConnection(*this)
// when made, hands every message the sender sends to that connection
// (Connection::dispatch with a new UsbProtocolMsg holding a copy of the bytes:
// the connection checks the bytes and owns the message), and removes itself
// with UsbManager::Instance()->RemoveConnection(*this) before it goes.
//
// Threads: get_identity from any thread. SendMsg from the session's dispatch
// thread and from the devices' request and response threads at the same time.
class IUsbChannel
{
public:
    virtual ~IUsbChannel();

    // The USB device session's id; fixed for the channel's life.
    virtual const std::string& get_identity() const = 0;
    // Sends the first MsgSize bytes of the message's block to the sender. The
    // message stays the caller's. A failure of the remote call does not reach
    // the caller; only a failure to copy the bytes does.
    virtual void SendMsg(UsbProtocolMsg& msg) = 0;
};
