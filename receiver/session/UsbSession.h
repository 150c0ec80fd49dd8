#pragma once

#include <PhysicalUsbDeviceSessionIce.h>

#include <string>

namespace Receiver {

class IReceiverSession;

// The session's handle on its USB channel. Whether USB redirection is on for the
// session is this wrapper's flag; the session ties the channel to the USB manager
// by getSessionId() (see ReceiverSession::usbEnable).
// Threads: made and deleted on the GUI thread; getSessionId from the USB
// manager's listener thread too. Owned by the session.
class UsbSession
{
public:
    // A sender's refusal (SessionAuthorizeException) is logged at DEBUG only.
    explicit UsbSession(IReceiverSession& session);
    virtual ~UsbSession();
    UsbSession(const UsbSession&) = delete;
    UsbSession& operator=(const UsbSession&) = delete;

    static bool isSupported();
    // The flag only; nothing reaches the device session.
    void enable(bool on) { m_isEnabled = on; }
    bool isEnabled() const { return m_isEnabled; }
    std::string getSessionId() const;

private:
    IReceiverSession& m_session;
    ZyrUsb::PhysicalUsbDeviceSessionIcePtr m_deviceSession;
    bool m_isEnabled = false;
};

} // namespace Receiver
