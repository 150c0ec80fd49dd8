#pragma once

#include <sys/types.h>

#include <string>

// The one seam between the USB redirection code and the kernel's redirection
// driver, which is not on every machine: the system calls made on the driver's
// nodes (the control node and the per-device nodes, UsbPaths). current() is the
// system itself unless a stand-in for the driver was installed. The driver's
// proc files are read, and the hot-plug socket made, at their fixed paths
// (UsbPaths) without this seam.
//
// Every call behaves as the system call of the same name: -1 with errno set on
// failure. poll waits until fd is readable as select sees it: above 0 when it
// is (a descriptor that hung up or failed counts as readable), 0 when
// timeoutMs passed, -1 on failure (a descriptor that is not open).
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

    // The driver the USB code uses now.
    static UsbDriver& current();
    // Makes driver the current one (a stand-in for the kernel's driver);
    // nullptr restores the system. Only while no USB object that holds a node
    // is alive. The caller keeps ownership.
    static void install(UsbDriver* driver);
};
