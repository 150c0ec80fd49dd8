// The client machine's description: the text readers, the scan over fixture
// roots (release files, /proc, dmidecode, the serial-number override), the
// adapter list, and this machine as it is.

#include "CxHardware.h"
#include "GatewayTestSupport.h"
#include "GlobalServices.h"
#include "MachineText.h"
#include "NetworkAdapters.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

using namespace GatewayTest;

namespace {

std::vector<std::string> lines(std::initializer_list<const char*> texts)
{
    return std::vector<std::string>(texts.begin(), texts.end());
}

TEST(MachineText, release_lines_and_kernel_words)
{
    const MachineText::ReleaseLine redHat = MachineText::SplitRedHatRelease("Enterprise Linux release 4 (Update 2)");
    EXPECT_EQ("Enterprise Linux release 4 ", redHat.name);
    EXPECT_EQ("Update 2", redHat.service);
    EXPECT_EQ("x", MachineText::SplitRedHatRelease("a (((x)))").service);
    EXPECT_EQ("", MachineText::SplitRedHatRelease("No parenthesis").service);
    EXPECT_EQ("", MachineText::SplitRedHatRelease("Only (").service);

    EXPECT_EQ("Service Pack 3", MachineText::SuseServicePack(lines({"SUSE 9", "VERSION = 9", "PATCHLEVEL =  3 "})));
    EXPECT_EQ("", MachineText::SuseServicePack(lines({"PATCHLEVEL = 3"}))); // the first line is the name
    EXPECT_EQ("", MachineText::SuseServicePack(lines({"SUSE 9", "PATCHLEVEL 3", "PATCHLEVEL = 4"})));

    const std::vector<std::string> version = lines({"", "Linux version 2.6.18 (builder) #1 SMP"});
    EXPECT_EQ("Linux ", MachineText::Words(version, "Linux version", 1, 1));
    EXPECT_EQ("2.6.18 ", MachineText::Words(version, "Linux version", 3, 3));
    EXPECT_EQ("version 2.6.18 ", MachineText::Words(lines({"  Linux   version  2.6.18"}), "Linux", 2, 3));
    EXPECT_EQ("", MachineText::Words(lines({"Linux version"}), "Linux version", 3, 3));
    EXPECT_EQ("", MachineText::Words(version, "BSD", 1, 1));

    EXPECT_EQ("x86_64", MachineText::LastLine(lines({"i686", "", " x86_64\tgeneric "})));
    EXPECT_EQ("Value", MachineText::ValueAfterColon("Label: Value"));
    EXPECT_EQ("", MachineText::ValueAfterColon("Label:"));
    EXPECT_EQ("", MachineText::ValueAfterColon("no colon"));
}

const char* const DmiOutput = R"(# dmidecode 3.4
Handle 0x0000, DMI type 0, 24 bytes
BIOS Information
	Vendor: Example
Handle 0x0001, DMI type 1, 27 bytes
System Information
	Manufacturer: Example Corp
	Product Name: Thin 5
	Version: 1.0
	Serial Number: ABC123 
Handle 0x0003, DMI type 3, 22 bytes
Chassis Information
	Asset Tag: TAG-9	x
	Serial Number: CHASSIS-1
Handle 0x0010, DMI type 204, 12 bytes
OEM-specific Type
	Strings:
		Enclosure One
		Enclosure Two
		third
		%s
		ENC-SERIAL
)";

std::vector<std::string> dmiLines(const std::string& fourth)
{
    std::string text = DmiOutput;
    text.replace(text.find("%s"), 2, fourth);
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
        result.push_back(text.substr(start, end - start));
    return result;
}

TEST(MachineText, dmidecode_output)
{
    const std::vector<std::string> output = dmiLines("12");
    EXPECT_EQ("ABC123", MachineText::DmiSystemSerialNumber(output));
    EXPECT_EQ("TAG-9\tx", MachineText::ValueAfterLabel(output, "Asset Tag:"));
    EXPECT_EQ("ABC123", MachineText::SerialNumberLine(output));
    EXPECT_EQ("", MachineText::ValueAfterLabel(lines({"Asset Tag:"}), "Asset Tag:"));
    EXPECT_EQ("TAG-9", MachineText::SerialNumberLine(lines({"\tSerial Number: TAG-9\tx  "})));
    EXPECT_EQ("", MachineText::DmiSystemSerialNumber(lines({"DMI type 1", "System Information", "a", "b"})));

    const MachineText::DmiEnclosure enclosure = MachineText::DmiEnclosureStrings(output);
    EXPECT_EQ("Enclosure One", enclosure.string1);
    EXPECT_EQ("Enclosure Two", enclosure.string2);
    EXPECT_EQ("12", enclosure.string4);
    EXPECT_EQ("ENC-SERIAL", enclosure.serialNumber);
    const std::pair<const char*, const char*> fourths[] = {
        {"300", "0"}, {"-1", "0"}, {"256", "256"}, {"0", "0"}, {"abc", "abc"}, {"99999999999999999999", "0"}};
    for (const auto& f : fourths)
        EXPECT_EQ(f.second, MachineText::DmiEnclosureStrings(dmiLines(f.first)).string4) << f.first;
    EXPECT_EQ("", MachineText::DmiEnclosureStrings(lines({"DMI type 204", "Strings:", "only"})).serialNumber);
}

TEST(MachineText, gateways_of_an_interface_from_the_routing_table)
{
    const std::vector<std::string> table = lines({
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask",
        "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000",
        "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF",
        "eth01\t00000000\t0201A8C0\t0003\t0\t0\t100\t00000000",
        "eth0\tbad",
        "eth0\t00000000\tZZZZZZZZ\t0003",
    });
    const uint32_t raw = 0x0101A8C0;
    unsigned char bytes[4];
    memcpy(bytes, &raw, 4);
    const std::string expected = std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "."
        + std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
    EXPECT_EQ(std::vector<std::string>{expected}, MachineText::Gateways(table, "eth0"));
    EXPECT_TRUE(MachineText::Gateways(table, "wlan0").empty());
}

TEST(NetworkAdapters, one_record_per_address_without_loopback_and_each_address_once)
{
    const std::vector<InterfaceAddress> found = {
        {"lo", "127.0.0.1", "255.0.0.0"},     {"eth0", "10.0.0.2", "255.255.255.0"},
        {"eth0:1", "10.0.0.3", "255.255.255.0"}, {"eth1", "10.0.0.2", "255.255.255.0"},
        {"lo0", "10.9.9.9", "255.0.0.0"},     {"loop1", "10.9.9.8", "255.0.0.0"},
        {"wlan0", "192.168.1.5", "255.255.255.0"}, {"tun0", "172.16.0.1", "255.255.0.0"},
    };
    const std::map<std::string, std::string> macs = {
        {"eth0", "00:0C:29:12:34:56"}, {"eth0:1", "00:0C:29:12:34:56"}, {"wlan0", "AA:BB:CC:DD:EE:FF"}};
    auto macOf = [&](const std::string& name) {
        const auto it = macs.find(name);
        return it == macs.end() ? std::string() : it->second;
    };
    const std::vector<CxNetworkAdapterRecord> adapters =
        MergeAdapters(found, macOf, [](const std::string&) { return std::vector<std::string>{"10.0.0.1"}; });
    ASSERT_EQ(4u, adapters.size());
    EXPECT_EQ("eth0", adapters[0].Name);
    EXPECT_EQ("255.255.255.0", adapters[0].IpMasks[0]);
    EXPECT_EQ(std::vector<std::string>{"10.0.0.1"}, adapters[0].Gateways);
    std::vector<std::string> hardware, network;
    CollectAddresses(adapters, hardware, network);
    EXPECT_EQ((std::vector<std::string>{"00:0C:29:12:34:56", "AA:BB:CC:DD:EE:FF"}), hardware);
    EXPECT_EQ((std::vector<std::string>{"10.0.0.2", "10.0.0.3", "192.168.1.5", "172.16.0.1"}), network);
}

TEST(NetworkAdapters, hardware_addresses_from_sys)
{
    TestSupport::TempDir sys;
    mkdir((sys.path() + "/class").c_str(), 0755);
    mkdir((sys.path() + "/class/net").c_str(), 0755);
    mkdir((sys.path() + "/class/net/eth0").c_str(), 0755);
    sys.write("class/net/eth0/address", "00:0c:29:ab:cd:ef\n");
    EXPECT_EQ("00:0C:29:AB:CD:EF", HardwareAddressOf(sys.path(), "eth0"));
    EXPECT_EQ("00:0C:29:AB:CD:EF", HardwareAddressOf(sys.path(), "eth0:1"));
    EXPECT_EQ("", HardwareAddressOf(sys.path(), "eth9"));
    EXPECT_EQ("", HardwareAddressOf(sys.path(), "../../etc"));
    EXPECT_EQ("", HardwareAddressOf(sys.path(), ".."));
}

// Sets environment variables for its lifetime and restores them after.
class Environment
{
public:
    void Set(const char* name, const std::string& value)
    {
        Remember(name);
        setenv(name, value.c_str(), 1);
    }
    ~Environment()
    {
        for (const auto& saved : m_saved) {
            if (saved.second)
                setenv(saved.first.c_str(), saved.second->c_str(), 1);
            else
                unsetenv(saved.first.c_str());
        }
    }

private:
    void Remember(const char* name)
    {
        if (m_saved.count(name))
            return;
        const char* value = getenv(name);
        m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

// A machine of files: /etc, /proc, /sys, the installation directory, the
// architecture program, HOME; no system dmidecode.
class FixtureMachine : public ::testing::Test
{
protected:
    FixtureMachine()
    {
        for (const char* dir : {"etc", "proc", "sys", "install", "home", "home/.vadidurarizu",
                                "home/.vadidurarizu/tralvic"})
            mkdir(root.file(dir).c_str(), 0755);
        root.write("proc/version", "Linux version 2.6.18 (builder) #1 SMP\n");
        env.Set("MORVIK_ETC_DIR", root.file("etc"));
        env.Set("MORVIK_PROC_DIR", root.file("proc"));
        env.Set("MORVIK_SYS_DIR", root.file("sys"));
        env.Set("MORVIK_INSTALL_DIR", root.file("install"));
        env.Set("MORVIK_ARCH_PROGRAM", root.file("arch"));
        env.Set("MORVIK_SYSTEM_DMIDECODE", root.file("no-dmidecode"));
        env.Set("HOME", root.file("home"));
        Program("arch", "touch " + root.file("arch-ran") + "\necho i686\n");
    }
    ~FixtureMachine() override { _g_ClearReconnecting(); }

    void Program(const std::string& name, const std::string& script)
    {
        const std::string path = root.write(name, "#!/bin/sh\n" + script);
        chmod(path.c_str(), 0755);
    }
    void Dmidecode(const std::string& output)
    {
        root.write("dmi.txt", output);
        Program("install/dmidecode", "cat " + root.file("dmi.txt") + "\n");
    }
    void Override(const std::string& text) { root.write("home/.vadidurarizu/tralvic/adser", text); }

    TestSupport::TempDir root;
    Environment env;
};

struct ReleaseCase
{
    const char* name;
    const char* file; // under etc/, or "" for none
    const char* text;
    const char* os;
    const char* csd;
};

class OperatingSystem : public FixtureMachine, public ::testing::WithParamInterface<ReleaseCase>
{
};

TEST_P(OperatingSystem, from_release_files_or_the_kernel)
{
    const ReleaseCase& c = GetParam();
    if (*c.file)
        root.write(std::string("etc/") + c.file, c.text);
    const CxHardwareRecord record = CxHardware().GetRecord();
    EXPECT_EQ(c.os, record.OperatingSystem);
    EXPECT_EQ(c.csd, record.OperatingSystemCSD);
    EXPECT_EQ(1033, record.OperatingSystemLocale);
}

INSTANTIATE_TEST_SUITE_P(
    Hardware, OperatingSystem,
    ::testing::Values(
        ReleaseCase{"red_hat_with_architecture", "redhat-release", "Enterprise Linux release 4 (Update 2)\n",
                    "Enterprise Linux release 4  (i686)", "Update 2"},
        ReleaseCase{"red_hat_without_parenthesis", "redhat-release", "Fedora release 39\n", "Linux ", "2.6.18 "},
        ReleaseCase{"suse_with_patch_level", "SuSE-release",
                    "SUSE LINUX Enterprise Server 9 (i586)\nVERSION = 9\nPATCHLEVEL = 3\n",
                    "SUSE LINUX Enterprise Server 9 (i586)", "Service Pack 3"},
        ReleaseCase{"suse_without_patch_level", "SuSE-release", "SUSE LINUX 10.0 (i586)\nVERSION = 10.0\n", "Linux ",
                    "2.6.18 "},
        ReleaseCase{"no_release_file", "", "", "Linux ", "2.6.18 "}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

TEST_F(FixtureMachine, red_hat_release_without_architecture_program)
{
    root.write("etc/redhat-release", "Enterprise Linux release 4 (Update 2)\n");
    unlink(root.file("arch").c_str());
    EXPECT_EQ("Enterprise Linux release 4", CxHardware().GetRecord().OperatingSystem);
}

TEST_F(FixtureMachine, an_unreadable_kernel_version_gives_empty_names)
{
    unlink(root.file("proc/version").c_str());
    const CxHardwareRecord record = CxHardware().GetRecord();
    EXPECT_EQ("", record.OperatingSystem);
    EXPECT_EQ("", record.OperatingSystemCSD);
}

TEST_F(FixtureMachine, serial_number_from_dmi_type_1_and_asset_tag)
{
    Dmidecode(std::string(DmiOutput).replace(std::string(DmiOutput).find("%s"), 2, "12"));
    Override("FROM-OVERRIDE\n");
    LogRecorder log;
    const CxHardwareRecord record = CxHardware().GetRecord();
    EXPECT_EQ("ABC123", record.SerialNumber); // the override is not consulted
    EXPECT_EQ("TAG-9\tx", record.AssetTag);
    for (const std::string& line : log.Lines())
        EXPECT_EQ(std::string::npos, line.find("ALERT")) << line;
}

struct SerialCase
{
    const char* name;
    const char* dmi;            // null: no dmidecode program
    const char* overrideText;   // null: no override file
    const char* serial;
    const char* reported;       // the serial named in the ALERT line; null: no ALERT
};

class SerialNumber : public FixtureMachine, public ::testing::WithParamInterface<SerialCase>
{
};

TEST_P(SerialNumber, when_dmi_type_1_has_none)
{
    const SerialCase& c = GetParam();
    if (c.dmi)
        Dmidecode(c.dmi);
    if (c.overrideText)
        Override(c.overrideText);
    LogRecorder log;
    EXPECT_EQ(c.serial, CxHardware().GetRecord().SerialNumber);
    const std::string alert = "ALERT: Unable to detect valid serial number for this system.\n";
    if (c.reported) {
        EXPECT_TRUE(log.Has(alert));
        EXPECT_TRUE(log.Has(std::string("ALERT: Returning system serial number field of ") + c.reported
                            + " to the Tarnix server.\n"));
    } else {
        EXPECT_FALSE(log.Has(alert));
    }
    EXPECT_EQ(!c.dmi, log.Has("Unable to locate hardware detection tools.\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Hardware, SerialNumber,
    ::testing::Values(
        SerialCase{"no_dmidecode", nullptr, "IGNORED\n", "!TARNIX!", nullptr},
        SerialCase{"no_serial_line", "Handle 0x0001, DMI type 1, 27 bytes\n", nullptr, "", "(empty)"},
        SerialCase{"override_file", "nothing\n", "MY-SERIAL\nsecond\n", "MY-SERIAL", nullptr},
        SerialCase{"override_with_empty_first_line", "nothing\n", "\nSECOND\n", "", "(empty)"},
        SerialCase{"another_serial_line", "Base Board Information\n\tSerial Number: BOARD-1\t \n", nullptr,
                   "BOARD-1", nullptr}),
    [](const ::testing::TestParamInfo<SerialCase>& info) { return std::string(info.param.name); });

TEST_F(FixtureMachine, an_enclosure_without_serial_number_is_reported)
{
    Dmidecode("Handle 0x0010, DMI type 204, 12 bytes\n\tStrings:\n\t\tOne\n\t\tTwo\n\t\tthree\n\t\t5\n");
    LogRecorder log;
    CxHardware hardware;
    EXPECT_TRUE(log.Has("ALERT: Unable to detect valid enclosure serial number for this system.\n"));
    EXPECT_TRUE(log.Has("ALERT: Returning enclosure serial number field of (empty) to the Tarnix server.\n"));
}

TEST_F(FixtureMachine, nothing_is_read_during_a_reconnect)
{
    root.write("etc/redhat-release", "Enterprise Linux release 4 (Update 2)\n");
    Dmidecode(std::string(DmiOutput));
    _g_SetReconnecting(1);
    CxHardware hardware;
    hardware.SetResourceGroups({"a", "b"});
    hardware.SetResourceGroups({"c"});
    hardware.SetMonitorLayoutID("Layout 1");
    const CxHardwareRecord record = hardware.GetRecord();
    EXPECT_EQ("!TARNIX!", record.SerialNumber);
    EXPECT_EQ(0, record.OperatingSystemLocale);
    EXPECT_EQ("", record.OperatingSystem);
    EXPECT_EQ("", record.Hostname);
    EXPECT_TRUE(record.NetworkAddresses.empty());
    EXPECT_EQ(std::vector<std::string>{"c"}, record.ResourceGroups);
    EXPECT_EQ("Layout 1", record.MonitorLayoutID);
    EXPECT_FALSE(TestSupport::fileExists(root.file("arch-ran")));
}

TEST(Hardware, describes_this_machine)
{
    const CxHardwareRecord record = CxHardware().GetRecord();
    char host[1024] = "";
    ASSERT_EQ(0, gethostname(host, sizeof host - 1));
    EXPECT_EQ(host, record.Hostname);
    struct utsname system;
    ASSERT_EQ(0, uname(&system));
    if (access("/etc/redhat-release", F_OK) != 0 && access("/etc/SuSE-release", F_OK) != 0) {
        EXPECT_EQ(std::string(system.sysname) + " ", record.OperatingSystem);
        EXPECT_EQ(std::string(system.release) + " ", record.OperatingSystemCSD);
    }
    EXPECT_EQ(1033, record.OperatingSystemLocale);
    if (geteuid() != 0 && access("/opt/ostreltarnix/dmidecode", X_OK) != 0) {
        EXPECT_EQ("!TARNIX!", record.SerialNumber); // no dmidecode for a user
    }
    for (const std::string& address : record.NetworkAddresses) {
        in_addr parsed;
        EXPECT_EQ(1, inet_pton(AF_INET, address.c_str(), &parsed)) << address;
        EXPECT_NE(0u, address.find("127.")) << address;
        EXPECT_EQ(1, std::count(record.NetworkAddresses.begin(), record.NetworkAddresses.end(), address));
    }
    for (const std::string& mac : record.HardwareAddresses) {
        EXPECT_EQ(17u, mac.size()) << mac;
        EXPECT_EQ(std::string::npos, mac.find_first_not_of("0123456789ABCDEF:")) << mac;
    }
}

} // namespace
