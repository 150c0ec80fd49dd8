#pragma once

#include "SafeList.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class Connection;
class InjectorThread;
class Channel;
class UsbDriver;

// The process-wide hub of USB redirection. At creation it opens the
// redirection driver's control node and asks whether this process owns the
// driver (IsUsbSupported). It keeps one Connection per USB device session
// (AddConnection and RemoveConnection, by its channel), lends each redirected
// device (named by its node path, such as /dev/ostrelusb3) to the connection of
// exactly one session, and announces devices as the signals UsbDeviceConnected
// and UsbDeviceDisconnected: on request from the driver's device list
// (EnumerateDevices) and, while hot-plug is on, from the hot-plug socket.
//
// A receiver session with USB on connects its slots to the two signals with
// direct connections, calls EnumerateDevices, then HotPlugEnable(true); its
// slots answer with AddDevice and RemoveDevice.
//
// Threads: Instance from any thread (the receiver makes the manager at
// start-up on the main thread). Every other operation from any thread: one lock
// guards the connection list, taken before a connection's device-list lock.
// The signals are emitted with no lock held, on the thread of EnumerateDevices,
// on the hot-plug listener thread and on the dispatch thread of a session whose
// sender gives a device back; the path they carry lives for the emission only.
// Ownership: the manager owns its connections and listener; it lives from the
// first Instance() until Destroy() (registered to run at process exit).
class UsbManager final : public QObject
{
    Q_OBJECT

public:
    static UsbManager* Instance();
    // Deletes the manager; the next Instance() makes a new one, which registers
    // with the driver afresh (tests).
    static void Destroy();
    ~UsbManager() override;

    // A connection for the channel's session; none when the session has one already.
    virtual Connection* AddConnection(Channel& channel);
    // Destroys the channel's own connection and with it its devices.
    virtual void RemoveConnection(Channel& channel);
    // Lends the device at path to the connection of sessionId, unless some
    // connection holds it already; nothing happens for an unknown sessionId.
    virtual void AddDevice(std::string& path, const std::string& sessionId);
    virtual void RemoveDevice(std::string& path);
    virtual void RemoveAllDevices(const std::string& sessionId);
    virtual void Wait();
    // On: starts the hot-plug listener unless it runs (a failure to start
    // throws ZyrUtilities::SysException). Off: stops and joins it. Never from
    // the listener thread.
    virtual void HotPlugEnable(bool on);
    // Emit UsbDeviceConnected or UsbDeviceDisconnected and log the notice.
    virtual void SignalAddDev(std::string& path);
    virtual void SignalDeleteDev(std::string& path);
    // Announces every device in the driver's list that no connection holds.
    virtual void EnumerateDevices();
    // The device's entry in the driver's proc directory; throws
    // std::out_of_range for a path shorter than the device prefix.
    virtual std::string DeviceInfoFileName(std::string& path);
    virtual bool IsUsbSupported() const { return m_supported; }
    // 1 when some connection holds the device at path, else 0.
    virtual int CheckForDevice(std::string& path);
    virtual void Enable();
    virtual void Disable();

private:
    virtual void Register();

public:
    virtual void UnRegister();

    // Returns once no notice is being announced, so that a receiver which has
    // disconnected from the signals is not called afterwards. Never from a slot.
    void waitForNoticeInProgress();

signals:
    void UsbDeviceConnected(std::string& devicePath);
    void UsbDeviceDisconnected(std::string& devicePath);

private:
    UsbManager();
    // The connection of sessionId; the caller holds the list lock.
    Connection* connectionOf(const std::string& sessionId);

    static std::atomic<UsbManager*> m_instance;

    SafeList<Connection*> m_connections;
    mutable std::mutex m_hotPlugMutex; // guards m_injector
    std::unique_ptr<InjectorThread> m_injector;
    std::mutex m_noticeMutex; // held while a notice is announced
    UsbDriver* m_system = nullptr; // the seam the control node was opened through
    int m_driverFd = -1;
    bool m_supported = false;
};
