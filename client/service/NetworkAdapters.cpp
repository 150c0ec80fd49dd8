#include "NetworkAdapters.h"

#include "DebugLog.h"
#include "ProgramOutput.h"
#include "StringUtils.h"

#include <algorithm>
#include <cctype>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

namespace {

std::string numericHost(const struct sockaddr* address)
{
    if (!address)
        return std::string();
    char host[200] = "";
    if (getnameinfo(address, sizeof(struct sockaddr_in), host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
        return std::string();
    return host;
}

bool containsString(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

// A name the kernel could have given an interface: no path separators, not
// "." or "..", short enough.
bool isPlainInterfaceName(const std::string& name)
{
    return !name.empty() && name.size() < IFNAMSIZ && name != "." && name != ".."
        && name.find('/') == std::string::npos;
}

} // namespace

std::vector<InterfaceAddress> ListInterfaceAddresses()
{
    std::vector<InterfaceAddress> addresses;
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (const struct ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name)
            continue;
        InterfaceAddress address;
        address.name = entry->ifa_name;
        address.address = numericHost(entry->ifa_addr);
        address.netmask = numericHost(entry->ifa_netmask);
        if (!address.address.empty())
            addresses.push_back(address);
    }
    freeifaddrs(list);
    return addresses;
}

std::string HardwareAddressOf(const std::string& sysDirectory, const std::string& interfaceName)
{
    const std::string adapter = interfaceName.substr(0, interfaceName.find(':'));
    if (!isPlainInterfaceName(adapter))
        return std::string();
    const std::vector<std::string> lines = ReadFileLines(sysDirectory + "/class/net/" + adapter + "/address", 79, 1);
    if (lines.empty())
        return std::string();
    std::string address = TrimString(lines.front());
    std::transform(address.begin(), address.end(), address.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return address;
}

std::vector<CxNetworkAdapterRecord> MergeAdapters(
    const std::vector<InterfaceAddress>& addresses,
    const std::function<std::string(const std::string&)>& hardwareAddressOf,
    const std::function<std::vector<std::string>(const std::string&)>& gatewaysOf)
{
    std::vector<CxNetworkAdapterRecord> adapters;
    for (const InterfaceAddress& address : addresses) {
        if (address.name.compare(0, 2, "lo") == 0)
            continue;
        const bool listed = std::any_of(adapters.begin(), adapters.end(), [&](const CxNetworkAdapterRecord& a) {
            return a.IpAddresses.front() == address.address;
        });
        if (listed)
            continue;
        CxNetworkAdapterRecord record;
        record.IpAddresses.push_back(address.address);
        record.IpMasks.push_back(address.netmask);
        record.Name = address.name;
        record.HardwareAddress = hardwareAddressOf(address.name);
        record.Gateways = gatewaysOf(address.name);
        CxDebugLog("CxHardwareInformation::ReadLinuxNetworkAdapters: Adding %s\n", address.address.c_str());
        adapters.push_back(record);
    }
    return adapters;
}

void CollectAddresses(const std::vector<CxNetworkAdapterRecord>& adapters, std::vector<std::string>& hardwareAddresses,
                      std::vector<std::string>& networkAddresses)
{
    hardwareAddresses.clear();
    networkAddresses.clear();
    for (const CxNetworkAdapterRecord& adapter : adapters) {
        if (!adapter.HardwareAddress.empty() && !containsString(hardwareAddresses, adapter.HardwareAddress))
            hardwareAddresses.push_back(adapter.HardwareAddress);
        for (const std::string& address : adapter.IpAddresses) {
            if (!containsString(networkAddresses, address))
                networkAddresses.push_back(address);
        }
    }
}
