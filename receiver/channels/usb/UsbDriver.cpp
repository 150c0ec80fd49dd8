#include "UsbDriver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// The kernel itself.
class SystemUsbDriver final : public UsbDriver
{
public:
    int open(const std::string& path, int flags) override { return ::open(path.c_str(), flags | O_CLOEXEC); }
    int close(int fd) override { return ::close(fd); }
    int ioctl(int fd, unsigned long request, void* argument) override { return ::ioctl(fd, request, argument); }
    ssize_t read(int fd, void* buffer, size_t size) override { return ::read(fd, buffer, size); }
    ssize_t write(int fd, const void* buffer, size_t size) override { return ::write(fd, buffer, size); }
    int poll(int fd, int timeoutMs) override
    {
        // As select sees it: a descriptor that hung up or failed is readable (a
        // read then tells what happened); one that is not open fails.
        pollfd entry{fd, POLLIN, 0};
        const int result = ::poll(&entry, 1, timeoutMs);
        if (result > 0 && (entry.revents & POLLNVAL)) {
            errno = EBADF;
            return -1;
        }
        return result;
    }
};

SystemUsbDriver systemDriver;
std::atomic<UsbDriver*> installed{nullptr};

} // namespace

UsbDriver::~UsbDriver() = default;

UsbDriver& UsbDriver::current()
{
    UsbDriver* driver = installed.load(std::memory_order_acquire);
    return driver ? *driver : systemDriver;
}

void UsbDriver::install(UsbDriver* driver)
{
    installed.store(driver, std::memory_order_release);
}
