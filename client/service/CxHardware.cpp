/*
 * Collects what identifies the machine into members once and hands them out as a plain record.
 * Gather drives the readers: each runs a command or reads a file, leaves the parsing to
 * MachineText and stores the result. LocateDmidecode has to come before the dmidecode readers,
 * because they all use the path it stores and give up when that is empty. The serial number passes
 * through several sources, starting from the sentinel and moving on while nothing usable is found.
 */
#include "CxHardware.h"

#include "DebugLog.h"
#include "GlobalServices.h"
#include "MachineText.h"
#include "NetworkAdapters.h"
#include "ProgramOutput.h"
#include "StringUtils.h"
#include "SystemPaths.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

// A const at namespace scope is local to its source file by default; the extern declaration in the
// header is what lets other files link to this one.
const char* const NoSerialNumber = "!TARNIX!";

namespace ostrel_dovra_clientlib {

namespace {

bool isExecutable(const std::string& path)
{
    return access(path.c_str(), X_OK) == 0;
}

bool containsString(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// The first line of a file ("" when it cannot be read or is empty).
std::string firstLine(const std::string& path)
{
    const FileLines file = ReadFileLines(path, 1023, 1);
    return file.lines.empty() ? std::string() : file.lines.front();
}

// The lines of dmidecode's output, or of those that hold filter.
std::vector<std::string> dmidecodeLines(const std::string& program, const char* filter)
{
    // The path is one of the two fixed ones; the filter is ours.
    return RunCommand(program + (filter ? std::string(" | /bin/fgrep \"") + filter + "\"" : std::string())).lines;
}

} // namespace

CxHardware::CxHardware()
    : m_SerialNumber(NoSerialNumber)
{
    // During a reconnect the members keep their initial state: the sentinel as serial number,
    // locale 0, empty texts and lists.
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
    // A fixed value, not read from the system's settings.
    m_OperatingSystemLocale = 1033;
    if (!LocateDmidecode()) {
        CxDebugLog("Unable to locate hardware detection tools.\n");
        CxDebugLog("Application may not work correctly.\n");
    } else {
        ReadDmiSystemInformation();
        ReadDmiEnclosureInformation();
        m_AssetTag = ReadAssetTag();
        // ReadDmiSystemInformation may have set the number already. ReadSerialNumber, and with it
        // the override file below HOME, is consulted only when it did not.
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
    // Outside the branch above, so the host name and the addresses are filled in without dmidecode
    // too.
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
        // The whole file is read here, since the patch level stands on a line after the name.
        const std::vector<std::string> lines = ReadFileLines(suse).lines;
        if (!lines.empty()) {
            name = lines.front();
            service = MachineText::SuseServicePack(lines);
        }
    }
    // Name and service level are taken as a pair: if either is missing, both come from
    // /proc/version instead. A Red Hat line without a parenthesis has no service level and so ends
    // there. From "Linux version 5.4.0 ..." word 1 gives "Linux" and word 3 gives "5.4.0", each
    // with the space that Words appends.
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
    return MachineText::Words(ReadFileLines(ProcDirectory() + "/" + name).lines, needle, first, last);
}

std::string CxHardware::ReadArchitecture() const
{
    const std::string program = ArchProgram();
    // Without the program the result is empty, and ReadOperatingSystem then adds no parentheses to
    // the name.
    if (!isExecutable(program))
        return std::string();
    return MachineText::LastLine(RunCommand(program, 255).lines);
}

// The copy in the install directory wins whenever it is executable. The system's own is taken only
// with effective user id 0, as dmidecode reads firmware tables that ordinary users normally
// cannot. Clearing the path otherwise makes the readers return early.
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

void CxHardware::ReadDmiSystemInformation()
{
    if (m_DmidecodePath.empty())
        return;
    // Each of the four lines gives its value only when it holds its own label.
    const char* const labels[] = {"Manufacturer:", "Product Name:", "Version:", "Serial Number:"};
    std::string values[4];
    // The unfiltered output is needed: the lines are found by their place after a section heading,
    // which a filter would drop.
    const std::vector<std::string> lines = MachineText::DmiSystemLines(dmidecodeLines(m_DmidecodePath, nullptr));
    for (size_t i = 0; i < lines.size() && i < 4; ++i) {
        if (lines[i].find(labels[i]) != std::string::npos)
            values[i] = ValueAfterColon(TrimString(lines[i]));
    }
    // An empty value leaves the sentinel in place, so that Gather goes on to ReadSerialNumber.
    if (!values[3].empty())
        m_SerialNumber = TrimString(values[3]);
}

std::string CxHardware::ValueAfterColon(const std::string& text)
{
    const size_t colon = text.find(':');
    // substr throws when its start lies beyond the end. "Version:" has its colon at 7 and size 8,
    // so 9 > 8 returns "" first; a start equal to the size is allowed and gives "".
    if (colon == std::string::npos || colon + 2 > text.size())
        return std::string();
    return text.substr(colon + 2);
}

void CxHardware::ReadDmiEnclosureInformation()
{
    if (m_DmidecodePath.empty())
        return;
    // Each string replaces its member only when it is not empty, so a section that is absent
    // changes nothing.
    const MachineText::DmiEnclosure enclosure = MachineText::DmiEnclosureStrings(dmidecodeLines(m_DmidecodePath, nullptr));
    if (!enclosure.string1.empty())
        m_EnclosureString1 = enclosure.string1;
    if (!enclosure.string2.empty())
        m_EnclosureString2 = enclosure.string2;
    if (!enclosure.string4.empty())
        m_EnclosureString4 = enclosure.string4;
    if (!enclosure.serialNumber.empty())
        m_EnclosureSerialNumber = enclosure.serialNumber;
    // The alert needs at least one other enclosure string: a machine that reports no enclosure at
    // all is not logged as lacking its serial number.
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
    // The filter only narrows the lines; the label with its colon is searched again in them, so a
    // line that merely mentions the words gives no value.
    return MachineText::ValueAfterLabel(dmidecodeLines(m_DmidecodePath, "Asset Tag"), "Asset Tag:");
}

std::string CxHardware::ReadSerialNumber()
{
    // The user's own override comes first; no HOME, no override. Only a
    // regular file counts: a FIFO there would hold the scan for good.
    if (const char* home = getenv("HOME")) {
        const FileLines file = ReadFileLines(std::string(home) + "/.vadidurarizu/tralvic/adser", 1023, 1);
        // A file that opens settles the matter: if it is empty the number is empty, and dmidecode
        // is not asked.
        if (file.opened)
            return file.lines.empty() ? std::string() : file.lines.front();
    }
    if (m_DmidecodePath.empty())
        return NoSerialNumber;
    return MachineText::SerialNumberLine(dmidecodeLines(m_DmidecodePath, "Serial Number"));
}

std::string CxHardware::ReadHostname() const
{
    char name[1024] = "";
    if (gethostname(name, sizeof name - 1) != 0)
        return std::string();
    // POSIX leaves it open whether a name cut to the buffer's length is terminated, so the last
    // byte is set by hand.
    name[sizeof name - 1] = '\0';
    return name;
}

void CxHardware::ReadNetworkAddresses()
{
    std::vector<CxNetworkAdapterRecord> adapters;
    ReadLinuxNetworkAdapters(adapters);
    m_HardwareAddresses.clear();
    m_NetworkAddresses.clear();
    for (const CxNetworkAdapterRecord& adapter : adapters) {
        // An adapter whose hardware address cannot be read adds none.
        if (!adapter.HardwareAddress.empty() && !containsString(m_HardwareAddresses, adapter.HardwareAddress))
            m_HardwareAddresses.push_back(adapter.HardwareAddress);
        for (const std::string& address : adapter.IpAddresses) {
            if (!containsString(m_NetworkAddresses, address))
                m_NetworkAddresses.push_back(address);
        }
    }
}

void CxHardware::ReadLinuxNetworkAdapters(std::vector<CxNetworkAdapterRecord>& adapters)
{
    for (const InterfaceAddress& address : ListInterfaceAddresses()) {
        // Compares the first two characters only, so "lo" and "lo:0" are both skipped.
        if (address.name.compare(0, 2, "lo") == 0)
            continue;
        // Each record gets exactly one address, which is what lets IsAdapterListed compare just
        // the front ones.
        CxNetworkAdapterRecord record;
        record.IpAddresses.push_back(address.address);
        record.IpMasks.push_back(address.netmask);
        record.Name = address.name;
        record.HardwareAddress = ReadHardwareAddress(address.name);
        ReadGateways(record);
        if (IsAdapterListed(adapters, record))
            continue;
        CxDebugLog("CxHardwareInformation::ReadLinuxNetworkAdapters: Adding %s\n", address.address.c_str());
        adapters.push_back(record);
    }
}

void CxHardware::ReadGateways(CxNetworkAdapterRecord& adapter)
{
    // The name becomes part of a shell command line below, so a name the check rejects is never
    // put there and its record has no gateways.
    if (!IsCommandSafeInterfaceName(adapter.Name))
        return;
    const ProgramOutput output = RunCommand("/sbin/route -n |/bin/grep " + adapter.Name);
    if (!output.started) {
        CxDebugLog("route command failed - unable to retrieve gateways\n");
        return;
    }
    for (const std::string& gateway : MachineText::RouteGateways(output.lines))
        adapter.Gateways.push_back(gateway);
}

// Both the listed records and the new one must hold an address: front() on an empty vector is
// undefined.
bool CxHardware::IsAdapterListed(const std::vector<CxNetworkAdapterRecord>& adapters,
                                 const CxNetworkAdapterRecord& adapter) const
{
    return std::any_of(adapters.begin(), adapters.end(), [&](const CxNetworkAdapterRecord& listed) {
        return listed.IpAddresses.front() == adapter.IpAddresses.front();
    });
}

} // namespace ostrel_dovra_clientlib
