/*
 * Answers the USB code's open, ioctl, read, write and poll calls in place of a kernel driver,
 * using a table of plugged devices and a table of open descriptors. open links a descriptor to a
 * device, and later calls find it again through deviceOf and pass on to the FakeUsbDevice; the
 * owner query is answered here. Plugging and unplugging also rewrite the proc files from the
 * device table. One mutex guards the tables and settings and is released before a device is
 * called. The folders have to be mounted before the files are written, and they are detached last.
 */
#include "FakeUsbDriver.h"

#include "OwnMountNamespace.h"
#include "UsbManager.h"
#include "UsbPaths.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace FakeUsb {

namespace {

// The process enters a mount namespace of its own while it is being loaded,
// before any thread is started (a namespace entered later would hold the
// calling thread only); empty when it did, else why not.
const std::string g_namespace = TestSupport::enterOwnMountNamespace();

// The folders of the machine that the driver's files and the hot-plug socket
// lie in, each replaced by an empty file system in memory while a driver lives.
const char* const DriverFolders[] = {"/proc/driver", "/var/opt"};

// Reads errno when called, so it has to run before any clean-up that makes system calls of its
// own.
std::string failure(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

void removeTree(const std::string& path)
{
    // The overload with an error code keeps a failed removal from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void unmountFolders()
{
    // MNT_DETACH takes a folder out of the tree even while files in it are still open.
    for (const char* folder : DriverFolders)
        ::umount2(folder, MNT_DETACH);
}

// Empty file systems at the driver's folders, with the driver's proc directory
// and the hot-plug socket's directory in them.
void mountFolders()
{
    // Without a mount namespace of its own the process would mount over the machine's real
    // folders, so it stops before the first mount.
    if (!g_namespace.empty())
        throw std::runtime_error("FakeUsbDriver: " + FakeUsbDriver::unavailable());
    for (const char* folder : DriverFolders)
        if (::mount("tmpfs", folder, "tmpfs", 0, "mode=0755") != 0) {
            // The text is made before unmountFolders, whose calls can overwrite errno.
            const std::string why = failure(std::string("no file system of the test's own at ") + folder);
            unmountFolders();
            throw std::runtime_error("FakeUsbDriver: " + why);
        }
    std::error_code error;
    std::filesystem::create_directories(UsbPaths::ProcDirectory, error);
    if (!error)
        std::filesystem::create_directories(UsbPaths::SocketDirectory, error);
    if (error) {
        // A throw from here leaves the constructor unfinished, so the destructor will not run and
        // the mounts have to be undone now.
        unmountFolders();
        throw std::runtime_error("FakeUsbDriver: no driver folders: " + error.message());
    }
}

} // namespace

std::string FakeUsbDriver::unavailable()
{
    return g_namespace.empty() ? std::string()
                               : "no mount namespace of the test's own for the USB driver's fixed paths: " + g_namespace;
}

FakeUsbDriver::FakeUsbDriver()
    : m_procDir(UsbPaths::ProcDirectory), m_socketDir(UsbPaths::SocketDirectory), m_owner(::getpid())
{
    mountFolders();
    writeProcFiles();
    UsbManager::Destroy();
    UsbDriver::install(this);
}

FakeUsbDriver::~FakeUsbDriver()
{
    // The manager goes while this driver is still installed, so any call it makes while shutting
    // down still lands here.
    UsbManager::Destroy();
    UsbDriver::install(nullptr);
    unmountFolders();
}

std::string FakeUsbDriver::nodePath(int number)
{
    return UsbPaths::DevicePrefix + std::to_string(number);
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
    // Ownership is shared with the open descriptors, so a device outlives its entry here while one
    // of them is open.
    m_devices[number] = device;
    writeProcFiles();
    return *device;
}

void FakeUsbDriver::unplug(int number)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.erase(number);
    // writeProcFiles only adds and overwrites, so the directory of the device has to be removed
    // separately.
    removeTree(m_procDir + std::to_string(number));
    writeProcFiles();
}

FakeUsbDevice* FakeUsbDriver::device(int number)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_devices.find(number);
    // The pointer does not own the device: it holds only while the device is plugged or a
    // descriptor to it is open.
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
        // The device table was kept while the directory was gone, so all plugged devices get their
        // files back.
        writeProcFiles();
    } else {
        removeTree(m_procDir);
    }
}

void FakeUsbDriver::writeDevicesList(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The text lasts until the next plug, unplug or setProcDirectory(true), which write the list
    // from the device table again.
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
    std::shared_ptr<FakeUsbDevice> device;
    // The bare prefix is the control node; with a device number after it, it is a device node.
    if (path == UsbPaths::DevicePrefix) {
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
    // Numbers are counted up and not used again, so a closed descriptor keeps failing with EBADF.
    // They start far above the low numbers the kernel hands out.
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
    // An entry without a device is the control node: the result is null with control set, and
    // errno is left to the caller.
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
        // deviceOf has released the mutex by now; it is not recursive, so it could not be held
        // across that call.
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
    // Only the control node needs errno set here; for a bad or unplugged descriptor deviceOf has
    // already set it.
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
    // The shared pointer keeps the device alive without the driver's lock, so a long wait does not
    // hold up plug, unplug or other descriptors.
    return device ? device->poll(timeoutMs) : -1;
}

} // namespace FakeUsb
