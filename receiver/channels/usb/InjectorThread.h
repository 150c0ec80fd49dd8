#pragma once

#include "CThread.h"
#include "InjectorMsg.h"

#include <atomic>

class CDomainSocket;
class UsbManager;

// The hot-plug listener: serves the Unix-domain socket "tralvic-usb" in the
// socket directory (UsbPaths), through which an outside program announces
// devices that arrive (SignalAddDev) and leave (SignalDeleteDev). One client at
// a time, one 268-byte request per connection, no reply. The socket file is
// made readable and writable by its owner only, and a client is served only
// when its credentials show this user or root; a request is acted on only when
// its path names a node of the driver under the device prefix. A silent client
// is given up after a second, so halting always completes.
// Threads: made, started, halted and joined by the USB manager; runs on its own
// thread, where the manager's signals are then emitted.
class InjectorThread final : public CThread
{
public:
    explicit InjectorThread(UsbManager* manager) : m_manager(manager) {}

    // Asks the loop to end; it does within about 100 ms when idle.
    virtual void HaltThread() { m_halt = true; }
    void ProcessRequest(injectorMsg& request);

protected:
    void run() override;

private:
    // Accepts one client within 100 ms; false on time-out or failure.
    bool accept(CDomainSocket& listener, CDomainSocket& connection);
    void serve(CDomainSocket& connection);

    UsbManager* m_manager; // not owned
    std::atomic<bool> m_halt{false};
};
