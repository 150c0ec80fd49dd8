#pragma once

// What a resource (a machine that hosts remote sessions) reports of itself to
// the allocation service with CxCommunication::RegisterEventV2. Filled by the
// caller; read only by the report.

#include "TimeHelpers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel_dovra_clientlib {

// One user session on the resource.
struct CxResourceSession
{
    int protocol = 0; // 1 MsRdp, 2 MsRdp6, 3 OstrelLumo, 101 MsICA, other: Console
    std::string userName;
    std::string userDomain;
    std::string userPrincipalName;
    std::string clientName;
    std::string clientAddress;
    std::string serviceLine;
    uint32_t serviceId = 0;
    int idleTime = 0;
    int state = 0; // 2 active, 3 disconnected, other: idle
};

// One remote-display protocol of the resource.
struct CxResourceProtocol
{
    int protocol = 0; // 1 MsRdp and 3 OstrelLumo are reported
    int port = 0;
    std::wstring version;
};

struct CxResourceEvent
{
    std::string description;
    std::string layer2Addresses;
    std::string layer3Addresses;
    int eventKind = 2; // 0 startup, 1 shutdown, 4 resume from power saving, other: state update
    std::string serialTag;
    std::string assetTag;
    std::vector<CxResourceSession> sessions;
    std::vector<CxResourceProtocol> protocols;
    std::string hostname;
    std::string subnetMasks;
    std::string gateways;
    std::vector<std::string> roles;
    std::vector<std::string> resourceGroups;
    std::string enclosure;
    std::string rack;
    std::string bay;
    bool extensionFlag = false; // reported as the bit of value 4 of Flags
    std::string osName;
    std::string osServicePack;
    SYSTEMTIME osBootTime{};
    SYSTEMTIME osInstallTime{};
    int osLcid = 0;
    std::string enclosureAddress;
    std::string enclosureSerial;
};

} // namespace ostrel_dovra_clientlib
