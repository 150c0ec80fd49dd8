#include "FakeUsbDriver.h"

#include "UsbManager.h"
#include "UsbPaths.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace FakeUsb {

namespace {

const char* const Overrides[] = {"TRALVIC_USB_PROC_DIR", "TRALVIC_USB_SOCKET_DIR"};

// The longest path made inside the root: the hot-plug socket's.
const char* const SocketInRoot = "/sockets/tralvic-usb";

std::string makeRoot()
{
    // A socket's path holds at most sizeof sun_path - 1 bytes: under a long TMPDIR the
    // hot-plug socket goes under /tmp instead.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fake-usb-XXXXXX";
    if (pattern.size() + std::strlen(SocketInRoot) >= sizeof(sockaddr_un::sun_path))
        pattern = "/tmp/fake-usb-XXXXXX";
    if (!::mkdtemp(&pattern[0]))
        throw std::runtime_error("FakeUsbDriver: no temporary directory");
    return pattern;
}

void removeTree(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

} // namespace

FakeUsbDriver::FakeUsbDriver() : m_root(makeRoot()), m_owner(::getpid())
{
    m_procDir = m_root + "/proc/";
    m_socketDir = m_root + "/sockets/";
    ::mkdir(m_procDir.c_str(), 0700);
    ::mkdir(m_socketDir.c_str(), 0700);
    writeProcFiles();
    for (const char* name : Overrides) {
        const char* old = std::getenv(name);
        m_savedEnvironment[name] = {old != nullptr, old ? old : ""};
    }
    ::setenv("TRALVIC_USB_PROC_DIR", m_procDir.c_str(), 1);
    ::setenv("TRALVIC_USB_SOCKET_DIR", m_socketDir.c_str(), 1);
    UsbManager::Destroy();
    UsbDriver::install(this);
}

FakeUsbDriver::~FakeUsbDriver()
{
    UsbManager::Destroy();
    UsbDriver::install(nullptr);
    for (const auto& saved : m_savedEnvironment) {
        if (saved.second.first)
            ::setenv(saved.first.c_str(), saved.second.second.c_str(), 1);
        else
            ::unsetenv(saved.first.c_str());
    }
    removeTree(m_root);
}

std::string FakeUsbDriver::nodePath(int number)
{
    return UsbPaths::devicePrefix() + std::to_string(number);
}

void FakeUsbDriver::writeProcFiles()
{
    std::string list;
    for (const auto& device : m_devices) {
        list += std::to_string(device.first) + "\n";
        const std::string entry = m_procDir + std::to_string(device.first);
        ::mkdir(entry.c_str(), 0700);
        std::ofstream(entry + "/flags") << device.second->script.flags;
    }
    std::ofstream(m_procDir + "devices") << list;
}

FakeUsbDevice& FakeUsbDriver::plug(int number, DeviceScript script)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto device = std::make_shared<FakeUsbDevice>(number, std::move(script));
    m_devices[number] = device;
    writeProcFiles();
    return *device;
}

void FakeUsbDriver::unplug(int number)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.erase(number);
    removeTree(m_procDir + std::to_string(number));
    writeProcFiles();
}

FakeUsbDevice* FakeUsbDriver::device(int number)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_devices.find(number);
    return found == m_devices.end() ? nullptr : found->second.get();
}

void FakeUsbDriver::setOwner(pid_t owner)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_owner = owner;
}

void FakeUsbDriver::setControlNode(bool present)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_controlNode = present;
}

void FakeUsbDriver::setProcDirectory(bool present)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (present) {
        ::mkdir(m_procDir.c_str(), 0700);
        writeProcFiles();
    } else {
        removeTree(m_procDir);
    }
}

void FakeUsbDriver::writeDevicesList(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::ofstream(m_procDir + "devices") << text;
}

int FakeUsbDriver::openNodes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_open.size());
}

int FakeUsbDriver::open(const std::string& path, int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string prefix = UsbPaths::devicePrefix();
    std::shared_ptr<FakeUsbDevice> device;
    if (path == prefix) {
        if (!m_controlNode) {
            errno = ENOENT;
            return -1;
        }
    } else {
        for (const auto& plugged : m_devices)
            if (path == nodePath(plugged.first))
                device = plugged.second;
        if (!device) {
            errno = ENOENT;
            return -1;
        }
    }
    const int fd = m_nextFd++;
    m_open[fd] = device;
    return fd;
}

int FakeUsbDriver::close(int fd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open.erase(fd)) {
        errno = EBADF;
        return -1;
    }
    return 0;
}

std::shared_ptr<FakeUsbDevice> FakeUsbDriver::deviceOf(int fd, bool& control)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    control = false;
    const auto found = m_open.find(fd);
    if (found == m_open.end()) {
        errno = EBADF;
        return nullptr;
    }
    control = !found->second;
    if (found->second && m_devices.find(found->second->number) == m_devices.end()) {
        errno = ENODEV; // unplugged
        return nullptr;
    }
    return found->second;
}

int FakeUsbDriver::ioctl(int fd, unsigned long request, void* argument)
{
    bool control = false;
    std::shared_ptr<FakeUsbDevice> device = deviceOf(fd, control);
    if (control) {
        if (request != DriverAbi::OwnerQuery) {
            errno = ENOTTY;
            return -1;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        static_cast<DriverAbi::OwnerBlock*>(argument)->pid = static_cast<std::int32_t>(m_owner);
        return 0;
    }
    return device ? device->ioctl(request, argument) : -1;
}

ssize_t FakeUsbDriver::read(int fd, void* buffer, size_t size)
{
    bool control = false;
    std::shared_ptr<FakeUsbDevice> device = deviceOf(fd, control);
    if (control)
        errno = EINVAL;
    return device ? device->read(buffer, size) : -1;
}

ssize_t FakeUsbDriver::write(int fd, const void* buffer, size_t size)
{
    bool control = false;
    std::shared_ptr<FakeUsbDevice> device = deviceOf(fd, control);
    if (control)
        errno = EINVAL;
    return device ? device->write(buffer, size) : -1;
}

int FakeUsbDriver::poll(int fd, int timeoutMs)
{
    bool control = false;
    std::shared_ptr<FakeUsbDevice> device = deviceOf(fd, control);
    if (control)
        errno = EINVAL;
    return device ? device->poll(timeoutMs) : -1;
}

void FakeUsbDriver::rest(int fd, int timeoutMs)
{
    bool control = false;
    std::shared_ptr<FakeUsbDevice> device = deviceOf(fd, control);
    if (device)
        device->rest(timeoutMs);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
}

} // namespace FakeUsb
