#pragma once

#include "FakeUsbDevice.h"
#include "UsbDriver.h"

#include <sys/types.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace FakeUsb {

// A stand-in for the USB redirection kernel driver, installed as the USB
// code's driver seam for its lifetime. It serves the control node
// (/dev/ostrelusb, answering the owner query with this process or the owner a
// test sets) and one node per plugged device (/dev/ostrelusb followed by the
// device number), and keeps the driver's proc directory
// (/proc/driver/ostrelusb/: the devices list and each device's flags file) and
// the hot-plug socket's directory at their fixed paths, in empty file systems
// of the program's own mounted over /proc/driver and /var/opt while it lives.
// The program enters a mount namespace of its own for that while it is being
// loaded (TestSupport::enterOwnMountNamespace: as root, or as a user where the
// kernel gives users namespaces of their own), so the machine's folders are
// never touched. Making and destroying it destroys the USB manager, so the
// next UsbManager::Instance() registers with it.
// Throws std::runtime_error when made where no such namespace can be had
// (unavailable() says why beforehand).
// Threads: the USB code's threads and the test's, at once. One at a time per process.
class FakeUsbDriver final : public UsbDriver
{
public:
    FakeUsbDriver();
    ~FakeUsbDriver() override;
    // Empty when a driver can be made here; else why not.
    static std::string unavailable();
    FakeUsbDriver(const FakeUsbDriver&) = delete;
    FakeUsbDriver& operator=(const FakeUsbDriver&) = delete;

    // Plugs a device: its node, its flags file and its line in the devices list.
    FakeUsbDevice& plug(int number, DeviceScript script);
    // Unplugs it: the node and its proc entries go; open descriptors fail with ENODEV.
    void unplug(int number);
    FakeUsbDevice* device(int number);
    // The node path of a device number.
    static std::string nodePath(int number);

    // The process id the owner query answers.
    void setOwner(pid_t owner);
    // Without the control node its open fails with ENOENT.
    void setControlNode(bool present);
    // Removes the proc directory, or makes it again.
    void setProcDirectory(bool present);
    // Writes the devices list as given.
    void writeDevicesList(const std::string& text);

    const std::string& procDirectory() const { return m_procDir; }
    const std::string& socketDirectory() const { return m_socketDir; }
    // How many nodes are open now.
    int openNodes() const;

    int open(const std::string& path, int flags) override;
    int close(int fd) override;
    int ioctl(int fd, unsigned long request, void* argument) override;
    ssize_t read(int fd, void* buffer, size_t size) override;
    ssize_t write(int fd, const void* buffer, size_t size) override;
    int poll(int fd, int timeoutMs) override;

private:
    // The device behind fd; null (errno set) for the control node or a bad fd.
    std::shared_ptr<FakeUsbDevice> deviceOf(int fd, bool& control);
    void writeProcFiles();

    mutable std::mutex m_mutex;
    std::string m_procDir;
    std::string m_socketDir;
    std::map<int, std::shared_ptr<FakeUsbDevice>> m_devices; // by number
    std::map<int, std::shared_ptr<FakeUsbDevice>> m_open;    // by descriptor; null for the control node
    int m_nextFd = 1000000;
    pid_t m_owner;
    bool m_controlNode = true;
};

} // namespace FakeUsb

// Skips the GoogleTest test that runs it where no FakeUsbDriver can be made.
#define REQUIRE_FAKE_USB_DRIVER()                                                                                      \
    do {                                                                                                               \
        const std::string fakeUsbDriverUnavailable = FakeUsb::FakeUsbDriver::unavailable();                            \
        if (!fakeUsbDriverUnavailable.empty())                                                                         \
            GTEST_SKIP() << fakeUsbDriverUnavailable;                                                                  \
    } while (false)
