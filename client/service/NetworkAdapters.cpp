#include "NetworkAdapters.h"

#include "DebugLog.h"
#include "MachineText.h"
#include "ProgramOutput.h"
#include "StringUtils.h"

#include <algorithm>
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

// The hardware address the kernel keeps for an interface (an alias such as
// "eth0:1" has its adapter's), in the capitals of ifconfig's old line; ""
// when the kernel gives none.
std::string kernelHardwareAddress(const std::string& interfaceName)
{
    const std::string adapter = interfaceName.substr(0, interfaceName.find(':'));
    const std::vector<std::string> lines = ReadFileLines("/sys/class/net/" + adapter + "/address", 79, 1).lines;
    std::string address = lines.empty() ? std::string() : TrimString(lines.front());
    for (char& c : address) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return address;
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

bool IsCommandSafeInterfaceName(const std::string& name)
{
    // ASCII letters and digits, whatever the locale says.
    const auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    const auto marks = [](char c) { return c == '.' || c == '_' || c == '-' || c == ':'; };
    return !name.empty() && name.size() < IFNAMSIZ && plain(name.front())
        && std::all_of(name.begin(), name.end(), [&](char c) { return plain(c) || marks(c); });
}

std::string ReadHardwareAddress(const std::string& interfaceName)
{
    if (!IsCommandSafeInterfaceName(interfaceName)) {
        CxDebugLog("CxHardwareInformation::ReadLinuxNetworkAdapters: %s is no name for a command; "
                   "no hardware address, no gateways\n",
                   interfaceName.c_str());
        return std::string();
    }
    const ProgramOutput output = RunCommand("/sbin/ifconfig | /bin/fgrep " + interfaceName, 79, 1);
    const std::string address =
        output.lines.empty() ? std::string() : MachineText::IfconfigHardwareAddress(output.lines.front());
    if (!address.empty())
        return address;
    // net-tools 2.x name the interface alone on its first line ("eth0:
    // flags=...  mtu 1500") and give the address on a later line that holds
    // no name, which fgrep leaves out: every adapter would have none.
    return kernelHardwareAddress(interfaceName);
}
