#pragma once

// Describes the machine the client runs on for the allocation service:
// operating system and its service level, locale, serial number, asset tag,
// host name, IPv4 and hardware addresses, plus the resource groups and the
// monitor layout id its owner sets. Everything is learnt once, in the
// constructor, from the release files under /etc, /proc/version and the
// commands /bin/arch, dmidecode (the whole output twice, then filtered for
// the asset tag and the serial number), and per adapter /sbin/ifconfig and
// /sbin/route, run through the shell; a file or program that is missing or
// fails leaves its values empty (the serial number "!TARNIX!"). During a
// reconnect nothing is read.
//
// The paths are the fixed ones of SystemPaths.h. Threads: built on the
// creating thread, which it blocks until every command has ended; GetRecord
// may be called from another thread once the setters are done. The owner
// deletes it.

#include "CxHardwareRecord.h"
#include "CxObject.h"
#include "NetworkAdapters.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel_dovra_clientlib {

class CxHardware : private CxObject
{
public:
    CxHardware();
    virtual ~CxHardware();
    CxHardware(const CxHardware&) = delete;
    CxHardware& operator=(const CxHardware&) = delete;

    CxHardwareRecord GetRecord() const;
    void SetResourceGroups(const std::vector<std::string>& groups);
    void SetMonitorLayoutID(const std::string& id);

private:
    void Gather();
    void ReadOperatingSystem();
    std::string ReadProcWords(const std::string& name, const std::string& needle, int first, int last) const;
    std::string ReadArchitecture() const;
    bool LocateDmidecode();
    void ReadDmiSystemInformation();
    void ReadDmiEnclosureInformation();
    std::string ReadAssetTag();
    std::string ReadSerialNumber();
    std::string ReadHostname() const;
    void ReadNetworkAddresses();
    // One record per IPv4 interface address but the loopback ones ("lo..."),
    // in the system's order, each with its hardware address and gateways; a
    // record whose address is listed already is dropped.
    void ReadLinuxNetworkAdapters(std::vector<CxNetworkAdapterRecord>& adapters);
    void ReadGateways(CxNetworkAdapterRecord& adapter);
    bool IsAdapterListed(const std::vector<CxNetworkAdapterRecord>& adapters,
                         const CxNetworkAdapterRecord& adapter) const;
    // The text after its first ":" without the two characters from there
    // ("Serial Number: ABC" gives "ABC"); "" without ":".
    static std::string ValueAfterColon(const std::string& text);

    std::string m_SerialNumber;
    std::string m_OperatingSystemCSD;
    std::string m_OperatingSystem;
    std::string m_AssetTag;
    std::string m_Hostname;
    std::vector<std::string> m_HardwareAddresses;
    std::vector<std::string> m_NetworkAddresses;
    int32_t m_OperatingSystemLocale = 0;
    std::vector<std::string> m_ResourceGroups;
    std::string m_MonitorLayoutID;
    std::string m_EnclosureString1;
    std::string m_EnclosureString2;
    std::string m_EnclosureString4;
    std::string m_DmidecodePath;
    std::string m_EnclosureSerialNumber;
};

} // namespace ostrel_dovra_clientlib

// The sentinel of a serial number that was not found.
extern const char* const NoSerialNumber; // "!TARNIX!"
