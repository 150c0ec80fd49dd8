#pragma once

// The network adapters of the client machine as the allocation service is
// told of them: each IPv4 interface address but the loopback ones, with its
// adapter's hardware address, listed once per address. The listing from the
// system (getifaddrs, /sys/class/net) is apart from the merging, which is
// plain functions over what was listed. Any thread.

#include <functional>
#include <string>
#include <vector>

// The working record of one adapter during a scan.
struct CxNetworkAdapterRecord
{
    std::vector<std::string> IpAddresses; // one entry: the IPv4 address, dotted
    std::string HardwareAddress;          // "00:0C:29:12:34:56"; "" when unknown
    std::vector<std::string> Gateways;
    std::vector<std::string> IpMasks;     // one entry: the netmask, dotted
    std::string Name;                     // the interface name ("eth0", "eth0:1")
};

// One IPv4 address of an interface, as the system lists it.
struct InterfaceAddress
{
    std::string name;
    std::string address;
    std::string netmask;
};

// The IPv4 addresses of this machine's interfaces, in the system's order.
std::vector<InterfaceAddress> ListInterfaceAddresses();

// The hardware address of an interface (an alias "eth0:1" is its adapter's),
// from sysDirectory + "/class/net/<name>/address", in capitals; "" when it
// cannot be read or the name is not a plain interface name.
std::string HardwareAddressOf(const std::string& sysDirectory, const std::string& interfaceName);

// One record per address, in order, leaving out interfaces whose name begins
// with "lo" and any address already listed; the hardware address and the
// gateways come from the two functions. Logs each record it adds.
std::vector<CxNetworkAdapterRecord> MergeAdapters(
    const std::vector<InterfaceAddress>& addresses,
    const std::function<std::string(const std::string&)>& hardwareAddressOf,
    const std::function<std::vector<std::string>(const std::string&)>& gatewaysOf);

// The distinct hardware addresses (unknown ones left out) and the distinct
// IPv4 addresses of the adapters, each in adapter order.
void CollectAddresses(const std::vector<CxNetworkAdapterRecord>& adapters, std::vector<std::string>& hardwareAddresses,
                      std::vector<std::string>& networkAddresses);
