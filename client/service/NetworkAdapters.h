#pragma once

// What the machine description (CxHardware) learns of the network adapters
// from the system: the IPv4 interface addresses (getifaddrs) and the hardware
// address of an interface (ifconfig run through the shell), with the names
// that may go into a command. Any thread; the commands block the caller until
// they have ended.

#include <string>
#include <vector>

namespace ostrel_dovra_clientlib {

// The working record of one adapter during a scan.
struct CxNetworkAdapterRecord
{
    std::vector<std::string> IpAddresses; // one entry: the IPv4 address, dotted
    std::string HardwareAddress;          // "00:0C:29:12:34:56"; "" when unknown
    std::vector<std::string> Gateways;
    std::vector<std::string> IpMasks;     // one entry: the netmask, dotted
    std::string Name;                     // the interface name ("eth0", "eth0:1")
};

} // namespace ostrel_dovra_clientlib

// One IPv4 address of an interface, as the system lists it.
struct InterfaceAddress
{
    std::string name;
    std::string address;
    std::string netmask;
};

// The IPv4 addresses of this machine's interfaces, in the system's order.
std::vector<InterfaceAddress> ListInterfaceAddresses();

// Whether an interface name may stand in a shell command line as it is: a
// letter or digit, then letters, digits, ".", "_", "-" and ":" (an alias such
// as "eth0:1"), shorter than IFNAMSIZ. The system lists whatever name a
// program gave an interface, shell syntax too.
bool IsCommandSafeInterfaceName(const std::string& name);

// The hardware address of an interface: the fifth word of the first line
// (up to 79 characters) of "/sbin/ifconfig | /bin/fgrep NAME"; where that
// gives none (net-tools 2.x), the kernel's /sys/class/net/ADAPTER/address
// (ADAPTER: the name up to its first ":"), upper-cased; "" when neither has
// one. A name that is not command-safe runs nothing and gives "", with a
// debug line that says so.
std::string ReadHardwareAddress(const std::string& interfaceName);
