#pragma once

// The network adapters of the client machine as the allocation service is
// told of them: each IPv4 interface address but the loopback ones, with its
// adapter's hardware address, listed once per address. The listing from the
// system (getifaddrs, ifconfig and route run through the shell) is apart from
// the merging, which is plain functions over what was listed. Any thread;
// the commands block the caller until they have ended.

#include <functional>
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

// The gateways of an interface from "/sbin/route -n |/bin/grep NAME" (lines up
// to 1023 characters); the debug line "route command failed - unable to
// retrieve gateways" when the command cannot be started. A name that is not
// command-safe runs nothing and gives none.
std::vector<std::string> ReadGateways(const std::string& interfaceName);

// One record per address, in order, leaving out interfaces whose name begins
// with "lo": the hardware address and the gateways come from the two
// functions, then a record whose address is listed already is dropped. Logs
// each record it adds.
std::vector<ostrel_dovra_clientlib::CxNetworkAdapterRecord>
MergeAdapters(const std::vector<InterfaceAddress>& addresses,
              const std::function<std::string(const std::string&)>& hardwareAddressOf,
              const std::function<std::vector<std::string>(const std::string&)>& gatewaysOf);

// The distinct hardware addresses (unknown ones left out) and the distinct
// IPv4 addresses of the adapters, each in adapter order.
void CollectAddresses(const std::vector<ostrel_dovra_clientlib::CxNetworkAdapterRecord>& adapters,
                      std::vector<std::string>& hardwareAddresses,
                      std::vector<std::string>& networkAddresses);
