#pragma once

#include "UsbDriver.h"

#include <QObject>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The process-wide USB redirection manager: it asks the redirection driver for
// the redirected devices, announces plugged and removed devices (UsbDeviceConnected
// and UsbDeviceDisconnected, with the device node), and ties each device to the
// USB connection of one USB device session, keyed by that session's id.
// Threads: Instance() from any thread; the signals are emitted on the thread of
// EnumerateDevices and on the hot-plug listener thread; every other operation
// from any thread, under the manager's mutex. Lives until the process ends.
class UsbManager final : public QObject
{
    Q_OBJECT

public:
    static UsbManager* Instance();
    ~UsbManager() override;

    // Replaces the driver seam (start-up or tests). Not while hot-plug runs.
    void setDriver(std::shared_ptr<UsbDriver> driver);
    // Whether the manager is registered with the redirection driver.
    bool isRegistered() const;

    // A USB device session's connection, made when the session is and dropped
    // with it; dropping it takes its devices back.
    void registerConnection(const std::string& sessionId);
    void unregisterConnection(const std::string& sessionId);

    // Hands the device at devicePath to the connection of sessionId, unless
    // another connection holds it; an unknown connection is logged at ERROR.
    void AddDevice(const std::string& devicePath, const std::string& sessionId);
    // Takes the device away from the connection that holds it.
    void RemoveDevice(const std::string& devicePath);
    // Takes every device away from that connection; failures are logged.
    void RemoveAllDevices(const std::string& sessionId);
    // Announces every listed device that no connection holds; a list that cannot
    // be read is logged at ERROR and nothing is announced.
    void EnumerateDevices();
    // On: starts the hot-plug listener unless it runs. Off: stops it and waits
    // for its end (nothing when none runs). Never from the listener thread.
    void HotPlugEnable(bool on);
    bool isHotPlugEnabled() const;
    // Returns once no hot-plug notice is being announced: a receiver that has
    // disconnected from the signals is not called after it returns.
    void waitForNoticeInProgress();

    // The devices a connection holds, in device-node order.
    std::vector<std::string> devicesOf(const std::string& sessionId) const;

signals:
    void UsbDeviceConnected(std::string& devicePath);
    void UsbDeviceDisconnected(std::string& devicePath);

private:
    UsbManager();
    void listen();
    // The connection that holds devicePath, or empty. Under m_mutex.
    std::string holderOf(const std::string& devicePath) const;

    mutable std::mutex m_mutex;
    std::shared_ptr<UsbDriver> m_driver;
    std::map<std::string, std::set<std::string>> m_connections; // session id -> device nodes
    mutable std::mutex m_hotPlugMutex;                          // the listener's start and stop
    std::thread m_listener;
    std::atomic<bool> m_stopListener{false};
    std::mutex m_noticeMutex; // held while the listener announces one notice
};
