#pragma once

// The description of the client machine that goes with a generation-3
// assignment request, in the element order of the service's
// HardwareInformation. A plain value; made by CxHardware::GetRecord.

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel_dovra_clientlib {

struct CxHardwareRecord
{
    std::string OperatingSystem;
    std::string OperatingSystemCSD; // the operating system's service level
    std::vector<std::string> NetworkAddresses;  // IPv4, dotted
    std::vector<std::string> HardwareAddresses; // MAC addresses
    int32_t OperatingSystemLocale = 0;
    std::string AssetTag;
    std::string SerialNumber; // "!TARNIX!" when none was found
    std::string Hostname;
    std::vector<std::string> ResourceGroups;
    std::string MonitorLayoutID;
};

} // namespace ostrel_dovra_clientlib
