#pragma once

#include <sys/types.h>

#include <string>

// The one seam between the USB redirection code and the kernel's redirection
// driver: the system calls made on the driver's nodes (the control node and the
// per-device nodes). current() is the system itself unless a test installed a
// fake driver. The driver's proc files and the hot-plug socket are plain files
// and sockets under the directories of UsbPaths.
//
// Every call behaves as the system call of the same name: -1 with errno set on
// failure. poll waits until fd is readable as select sees it: above 0 when it
// is (a descriptor that hung up or failed counts as readable), 0 when
// timeoutMs passed, -1 on failure (a descriptor that is not open). rest keeps
// off fd for timeoutMs without a call on it: the pause of a reader whose reads
// of fd fail, so that it does not spin on a node that hung up (the system
// sleeps).
// Threads: any; an implementation must take calls on one descriptor from several
// threads at once (the dispatch, request and response threads of a device).
class UsbDriver
{
public:
    virtual ~UsbDriver();

    virtual int open(const std::string& path, int flags) = 0;
    virtual int close(int fd) = 0;
    virtual int ioctl(int fd, unsigned long request, void* argument) = 0;
    virtual ssize_t read(int fd, void* buffer, size_t size) = 0;
    virtual ssize_t write(int fd, const void* buffer, size_t size) = 0;
    virtual int poll(int fd, int timeoutMs) = 0;
    virtual void rest(int fd, int timeoutMs) = 0;

    // The driver the USB code uses now.
    static UsbDriver& current();
    // Makes driver the current one; nullptr restores the system. Tests only,
    // while no USB object that holds a node is alive. The caller keeps ownership.
    static void install(UsbDriver* driver);
};
