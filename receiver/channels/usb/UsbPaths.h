#pragma once

#include <string>

// Where the USB redirection driver's files and the hot-plug socket are. Each
// fixed path has one override through the environment, so tests run in a
// temporary directory:
//   TRALVIC_USB_DEVICE_PREFIX  the control node, and the prefix of each device
//                              node (default /dev/ostrelusb; device 3 is /dev/ostrelusb3)
//   TRALVIC_USB_PROC_DIR       the driver's proc directory (default /proc/driver/ostrelusb/)
//   TRALVIC_USB_SOCKET_DIR     the directory of the hot-plug socket
//                              (default /var/opt/vadidurarizu/tralvic/sockets/)
// Directories are returned with a trailing slash. Threads: any.
namespace UsbPaths {

std::string devicePrefix();
std::string procDirectory();
std::string socketDirectory();
// The hot-plug socket: socketDirectory() followed by "tralvic-usb".
std::string socketPath();

// True when path is the device prefix followed by a device number of one to
// nine decimal digits and nothing else: the form of the driver's device nodes.
bool isDeviceNode(const std::string& path);

} // namespace UsbPaths
