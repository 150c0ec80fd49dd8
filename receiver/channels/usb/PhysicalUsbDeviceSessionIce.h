#pragma once

#include "DeviceSessionIce.h"
#include "PhysicalUsbDeviceSessionIntf.h"

#include <VirtualUsbDeviceSessionIceIntf.h>


namespace ZyrUsb {

class PhysicalUsbDeviceSessionIce;
typedef IceUtil::Handle<PhysicalUsbDeviceSessionIce> PhysicalUsbDeviceSessionIcePtr;

// The receiver's end of the USB device session, paired with the sender's
// VirtualUsbDeviceSessionIceIntf: every exchange is one whole USB protocol
// message. Its channel registers the session with the USB manager under the
// session id, which is what lets this machine's devices be lent to the sender.
//
// Outgoing: SendMsg sends one-way under the session's recursive lock, only
// while the session is connected, enabled and alive, and only over the
// connection the pairing opened: a message is never sent again, nor over a new
// connection. A failed send writes an ERROR line and clears the alive flag:
// every later message is dropped quietly, and the devices lent through the
// channel stay with it until the session goes.
// Incoming: the servant hands each message to the channel, on the session
// adapter's one dispatch thread.
//
// Threads: SendMsg from any thread of the USB stack (the dispatch thread, the
// devices' request and response threads, the threads that add and remove
// devices); create, destroy and isSupported from the owner's thread.
// Ownership: reference-counted; the session and its servant hold each other
// until the servant is removed (disconnect or destroy). The session owns its
// channel; destroy() ends the USB connection at once, the destructor deletes
// the channel. The USB manager must outlive the session.
class PhysicalUsbDeviceSessionIce final : public ZyrCore::DeviceSessionIce, public virtual PhysicalUsbDeviceSessionIntf
{
public:
    // A new session with its servant in the servant slot, not yet paired.
    static PhysicalUsbDeviceSessionIcePtr create(const Ice::CommunicatorPtr& communicator,
                                                 const Ice::ObjectAdapterPtr& adapter);
    ~PhysicalUsbDeviceSessionIce() override;

    // Whether the process-wide USB manager is registered with the redirection driver.
    static bool isSupported();

    void SendMsg(std::vector<unsigned char>& msg) override;
    // Unpairs, removes the servant and ends the USB connection with its devices.
    void destroy() override;

private:
    PhysicalUsbDeviceSessionIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter);
    // The peer as one-way proxy fixed to the pairing's connection; the caller
    // holds the session's lock. Throws an Ice exception when there is none.
    VirtualUsbDeviceSessionIceIntfPrx usbPeer();

    ZyrCore::SessionIceIntfPrx m_usbPeerSource; // the peer proxy m_usbPeer was made from
    VirtualUsbDeviceSessionIceIntfPrx m_usbPeer;
};

} // namespace ZyrUsb
