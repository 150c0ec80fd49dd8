#pragma once

#include <string>

// Where the USB redirection driver's nodes and files are, and the hot-plug
// socket. Threads: any.
namespace UsbPaths {

// The driver's control node; a device's node is this followed by its device
// number (device 3 is /dev/ostrelusb3).
constexpr char DevicePrefix[] = "/dev/ostrelusb";
// The driver's proc directory: the list "devices" and a directory per device.
constexpr char ProcDirectory[] = "/proc/driver/ostrelusb/";
// The directory of the hot-plug socket, and the socket's file name in it.
constexpr char SocketDirectory[] = "/var/opt/vadidurarizu/tralvic/sockets/";
constexpr char SocketName[] = "tralvic-usb";

// The hot-plug socket: SocketDirectory followed by SocketName.
std::string socketPath();

// True when path is DevicePrefix followed by a device number of one to nine
// decimal digits and nothing else: the form of the driver's device nodes.
bool isDeviceNode(const std::string& path);

} // namespace UsbPaths
