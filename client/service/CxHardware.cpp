#include "CxHardware.h"

#include "DebugLog.h"
#include "GlobalServices.h"
#include "MachineText.h"
#include "NetworkAdapters.h"
#include "ProgramOutput.h"
#include "StringUtils.h"
#include "SystemPaths.h"

#include <cstdlib>
#include <unistd.h>

const char* const NoSerialNumber = "!TARNIX!";

namespace ostrel_dovra_clientlib {

namespace {

bool isExecutable(const std::string& path)
{
    return access(path.c_str(), X_OK) == 0;
}

bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// The first line of a file ("" when it cannot be read or is empty).
std::string firstLine(const std::string& path)
{
    const std::vector<std::string> lines = ReadFileLines(path, 1023, 1);
    return lines.empty() ? std::string() : lines.front();
}

} // namespace

CxHardware::CxHardware()
    : m_SerialNumber(NoSerialNumber)
{
    if (!_g_IsReconnecting())
        Gather();
}

CxHardware::~CxHardware() = default;

CxHardwareRecord CxHardware::GetRecord() const
{
    CxHardwareRecord record;
    record.OperatingSystem = m_OperatingSystem;
    record.OperatingSystemCSD = m_OperatingSystemCSD;
    record.NetworkAddresses = m_NetworkAddresses;
    record.HardwareAddresses = m_HardwareAddresses;
    record.OperatingSystemLocale = m_OperatingSystemLocale;
    record.AssetTag = m_AssetTag;
    record.SerialNumber = m_SerialNumber;
    record.Hostname = m_Hostname;
    record.ResourceGroups = m_ResourceGroups;
    record.MonitorLayoutID = m_MonitorLayoutID;
    return record;
}

void CxHardware::SetResourceGroups(const std::vector<std::string>& groups)
{
    m_ResourceGroups = groups;
}

void CxHardware::SetMonitorLayoutID(const std::string& id)
{
    m_MonitorLayoutID = id;
}

void CxHardware::Gather()
{
    ReadOperatingSystem();
    m_OperatingSystemLocale = 1033;
    if (!LocateDmidecode()) {
        CxDebugLog("Unable to locate hardware detection tools.\n");
        CxDebugLog("Application may not work correctly.\n");
    } else {
        ReadDmiSystemInformation();
        ReadDmiEnclosureInformation();
        m_AssetTag = ReadAssetTag();
        if (m_SerialNumber.empty() || m_SerialNumber == NoSerialNumber) {
            m_SerialNumber = ReadSerialNumber();
            if (m_SerialNumber == NoSerialNumber && !m_AssetTag.empty())
                m_SerialNumber = m_AssetTag;
        }
        if (m_SerialNumber.empty() || m_SerialNumber == NoSerialNumber) {
            _g_SysLog("ALERT: Unable to detect valid serial number for this system.\n");
            _g_SysLog("ALERT: Returning system serial number field of %s to the Tarnix server.\n",
                      m_SerialNumber.empty() ? "(empty)" : m_SerialNumber.c_str());
        }
    }
    m_Hostname = ReadHostname();
    ReadNetworkAddresses();
}

void CxHardware::ReadOperatingSystem()
{
    const std::string redHat = EtcDirectory() + "/redhat-release";
    const std::string suse = EtcDirectory() + "/SuSE-release";
    std::string name;
    std::string service;
    if (exists(redHat)) {
        const MachineText::ReleaseLine release = MachineText::SplitRedHatRelease(firstLine(redHat));
        name = release.name;
        service = release.service;
        const std::string architecture = ReadArchitecture();
        if (!architecture.empty())
            name += " (" + architecture + ")";
    } else if (exists(suse)) {
        const std::vector<std::string> lines = ReadFileLines(suse);
        if (!lines.empty()) {
            name = lines.front();
            service = MachineText::SuseServicePack(lines);
        }
    }
    if (!name.empty() && !service.empty()) {
        m_OperatingSystem = TrimString(name);
        m_OperatingSystemCSD = TrimString(service);
    } else {
        m_OperatingSystem = ReadProcWords("version", "Linux version", 1, 1);
        m_OperatingSystemCSD = ReadProcWords("version", "Linux version", 3, 3);
    }
}

std::string CxHardware::ReadProcWords(const std::string& name, const std::string& needle, int first, int last) const
{
    return MachineText::Words(ReadFileLines(ProcDirectory() + "/" + name), needle, first, last);
}

std::string CxHardware::ReadArchitecture() const
{
    const std::string program = ArchProgram();
    if (!isExecutable(program))
        return std::string();
    return MachineText::LastLine(RunCommand(program, 255).lines);
}

bool CxHardware::LocateDmidecode()
{
    const std::string installed = InstallDirectory() + "/dmidecode";
    const std::string system = SystemDmidecodeProgram();
    if (isExecutable(installed))
        m_DmidecodePath = installed;
    else if (isExecutable(system) && geteuid() == 0)
        m_DmidecodePath = system;
    else
        m_DmidecodePath.clear();
    return !m_DmidecodePath.empty();
}

std::vector<std::string> CxHardware::RunDmidecode(const char* filter) const
{
    // The path is one of the two fixed ones; the filter is ours.
    return RunCommand(m_DmidecodePath + (filter ? std::string(" | /bin/fgrep \"") + filter + "\"" : std::string()))
        .lines;
}

void CxHardware::ReadDmiSystemInformation()
{
    if (m_DmidecodePath.empty())
        return;
    const std::string serial = MachineText::DmiSystemSerialNumber(RunDmidecode(nullptr));
    if (!serial.empty())
        m_SerialNumber = serial;
}

void CxHardware::ReadDmiEnclosureInformation()
{
    if (m_DmidecodePath.empty())
        return;
    const MachineText::DmiEnclosure enclosure = MachineText::DmiEnclosureStrings(RunDmidecode(nullptr));
    if (!enclosure.string1.empty())
        m_EnclosureString1 = enclosure.string1;
    if (!enclosure.string2.empty())
        m_EnclosureString2 = enclosure.string2;
    if (!enclosure.string4.empty())
        m_EnclosureString4 = enclosure.string4;
    if (!enclosure.serialNumber.empty())
        m_EnclosureSerialNumber = enclosure.serialNumber;
    if (m_EnclosureSerialNumber.empty()
        && (!m_EnclosureString2.empty() || !m_EnclosureString1.empty() || !m_EnclosureString4.empty())) {
        _g_SysLog("ALERT: Unable to detect valid enclosure serial number for this system.\n");
        _g_SysLog("ALERT: Returning enclosure serial number field of (empty) to the Tarnix server.\n");
    }
}

std::string CxHardware::ReadAssetTag()
{
    if (m_DmidecodePath.empty())
        return std::string();
    return MachineText::ValueAfterLabel(RunDmidecode("Asset Tag"), "Asset Tag:");
}

std::string CxHardware::ReadSerialNumber()
{
    // The user's own override comes first; no HOME, no override.
    const char* home = getenv("HOME");
    if (home && *home) {
        const std::string path = std::string(home) + "/.vadidurarizu/tralvic/adser";
        if (access(path.c_str(), R_OK) == 0)
            return firstLine(path);
    }
    if (m_DmidecodePath.empty())
        return NoSerialNumber;
    return MachineText::SerialNumberLine(RunDmidecode("Serial Number"));
}

std::string CxHardware::ReadHostname() const
{
    char name[1024] = "";
    if (gethostname(name, sizeof name - 1) != 0)
        return std::string();
    name[sizeof name - 1] = '\0';
    return name;
}

void CxHardware::ReadNetworkAddresses()
{
    const std::vector<CxNetworkAdapterRecord> adapters =
        MergeAdapters(ListInterfaceAddresses(), &ReadHardwareAddress, &ReadGateways);
    CollectAddresses(adapters, m_HardwareAddresses, m_NetworkAddresses);
}

} // namespace ostrel_dovra_clientlib
