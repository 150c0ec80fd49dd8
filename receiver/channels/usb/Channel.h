#pragma once

#include <PhysicalUsbDeviceSessionIceIntf.h>

#include <mutex>
#include <string>

class Connection;
class UsbProtocolMsg;

namespace ZyrUsb {
class PhysicalUsbDeviceSessionIce;
}

// The bridge between one USB device session and the USB stack: registered with
// the USB manager under the session id (its identity), it hands the sender's
// messages to its Connection and the stack's replies and notices to the session.
//
// A message from the sender is handed on as it came (the connection checks
// its header); without a connection it is dropped with an ERROR line.
//
// Threads: get_identity from any thread; RecvMsg on the session's dispatch
// thread; SendMsg from any thread of the USB stack (the dispatch thread, the
// devices' request and response threads, the threads that add and remove
// devices); close and the destructor from the session's owner, never from a
// USB thread (ending the connection joins the devices' threads). A message is
// dispatched under the channel's connection lock, which ending the connection
// takes too, so the connection never goes while it handles a message. Lock
// order: the connection lock, then the USB manager's.
// Ownership: owned by its session, which it must not outlive; the connection
// belongs to the USB manager.
class Channel
{
public:
    explicit Channel(ZyrUsb::PhysicalUsbDeviceSessionIce& session);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // The USB device session's id; fixed for the channel's life.
    std::string& get_identity() { return m_identity; }
    // Passes one message of the sender to the connection, which owns it from then on.
    void RecvMsg(const ZyrUsb::PhysicalUsbBufferIce& msg);
    // Sends the message's first MsgSize bytes through the session; the caller
    // keeps msg. A failure of the remote call does not reach the caller; only a
    // failure to copy the bytes does.
    void SendMsg(UsbProtocolMsg& msg);
    // Ends the connection (the USB manager returns its devices); later calls do nothing.
    void close();

private:
    ZyrUsb::PhysicalUsbDeviceSessionIce& m_session;
    std::string m_identity;
    Connection* m_connection = nullptr; // guarded by m_connectionMutex, held while a message is dispatched
    std::mutex m_connectionMutex;
    bool m_registered = true; // RemoveConnection still to be called
};
