// The client machine's description: the text readers, the scan over
// folders of the test's own at the fixed paths (release files,
// /proc/version, stand-ins for arch, dmidecode, ifconfig and route, the
// serial-number override), the adapters of a network namespace of the
// test's own, and this machine as it is.

#include "CxHardware.h"
#include "GatewayTestSupport.h"
#include "GlobalServices.h"
#include "MachineText.h"
#include "NetworkAdapters.h"
#include "PrivateFolders.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using ostrel_dovra_clientlib::CxHardwareRecord;

using ClientTest::PrivateFolders;
using namespace GatewayTest;
using ostrel_dovra_clientlib::CxHardware;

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
    EXPECT_EQ(lines({"\tManufacturer: Example Corp", "\tProduct Name: Thin 5", "\tVersion: 1.0", "\tSerial Number: ABC123 "}),
              MachineText::DmiSystemLines(output));
    EXPECT_EQ("TAG-9\tx", MachineText::ValueAfterLabel(output, "Asset Tag:"));
    EXPECT_EQ("ABC123", MachineText::SerialNumberLine(output));
    EXPECT_EQ("", MachineText::ValueAfterLabel(lines({"Asset Tag:"}), "Asset Tag:"));
    EXPECT_EQ("TAG-9", MachineText::SerialNumberLine(lines({"\tSerial Number: TAG-9\tx  "})));
    EXPECT_EQ(lines({"a", "b"}), MachineText::DmiSystemLines(lines({"DMI type 1", "System Information", "a", "b"})));
    EXPECT_TRUE(MachineText::DmiSystemLines(lines({"System Information", "a", "DMI type 1", "b"})).empty());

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

TEST(MachineText, ifconfig_and_route_lines)
{
    EXPECT_EQ("00:0C:29:12:34:56",
              MachineText::IfconfigHardwareAddress("eth0      Link encap:Ethernet  HWaddr 00:0C:29:12:34:56  "));
    EXPECT_EQ("00:0C:29:12:34:56",
              MachineText::IfconfigHardwareAddress("eth0 Link encap:Ethernet HWaddr 00:0C:29:12:34:56"));
    // Today's net-tools name the interface alone on its first line.
    EXPECT_EQ("", MachineText::IfconfigHardwareAddress("eth0: flags=4163<UP,BROADCAST,RUNNING,MULTICAST>  mtu 1500"));
    EXPECT_EQ("", MachineText::IfconfigHardwareAddress(""));

    const std::vector<std::string> table = lines({
        "Kernel IP routing table",
        "Destination     Gateway         Genmask         Flags Metric Ref    Use Iface",
        "0.0.0.0         192.168.1.1     0.0.0.0         UG    100    0        0 eth0",
        "192.168.1.0     0.0.0.0         255.255.255.0   U     100    0        0 eth0",
        "10.0.0.0\t10.0.0.254\t255.0.0.0\tUGH\t0\t0\t0\teth0",
        "",
        "short UG",
    });
    EXPECT_EQ((std::vector<std::string>{"192.168.1.1", "10.0.0.254"}), MachineText::RouteGateways(table));
}

// A machine of the test's own at the fixed paths: /etc and /opt, the
// architecture program /bin/arch, /proc/version, stand-ins for ifconfig and
// route that print nothing, no system dmidecode, HOME. The stand-ins note
// each run in the test's folder.
class FixtureMachine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_PRIVATE_FOLDERS(folders);
        ASSERT_TRUE(folders.ReplaceFile("/proc/version", "Linux version 2.6.18 (builder) #1 SMP\n"));
        Program("/bin/arch", "echo i686\n");
        Program("/sbin/ifconfig", "");
        Program("/sbin/route", "");
        unlink("/usr/sbin/dmidecode");
    }
    ~FixtureMachine() override { _g_ClearReconnecting(); }

    // A stand-in at path that notes its runs (with its arguments) in the
    // test's folder, then runs script.
    void Program(const std::string& path, const std::string& script)
    {
        PrivateFolders::Write(path,
                              "#!/bin/sh\necho \"$0 $*\" >> " + runs.file("runs") + "\n" + script, true);
    }
    std::string Runs() const { return TestSupport::readFile(runs.file("runs")); }
    // How often the stand-in at path ran.
    size_t RunsOf(const std::string& path) const
    {
        size_t count = 0;
        const std::string ran = "\n" + Runs();
        for (size_t at = ran.find("\n" + path + " "); at != std::string::npos; at = ran.find("\n" + path + " ", at + 1))
            ++count;
        return count;
    }
    void Dmidecode(const std::string& output)
    {
        const std::string text = runs.write("dmi.txt", output);
        Program("/opt/ostreltarnix/dmidecode", "cat " + text + "\n");
    }
    void Override(const std::string& text)
    {
        PrivateFolders::Write(home.path() + "/.vadidurarizu/tralvic/adser", text);
    }

    TestSupport::TempHome home;
    TestSupport::TempDir runs;
    PrivateFolders folders{{"/etc", "/opt", "/bin", "/sbin", "/usr/sbin"}};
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
        PrivateFolders::Write(std::string("/etc/") + c.file, c.text);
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
    PrivateFolders::Write("/etc/redhat-release", "Enterprise Linux release 4 (Update 2)\n");
    unlink("/bin/arch");
    EXPECT_EQ("Enterprise Linux release 4", CxHardware().GetRecord().OperatingSystem);
}

TEST_F(FixtureMachine, a_kernel_version_without_its_line_gives_empty_names)
{
    ASSERT_TRUE(folders.ReplaceFile("/proc/version", ""));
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
                   "BOARD-1", nullptr},
        // DMI type 1 gives a serial number only from its fourth line, and
        // only a value after its label; else the first serial line counts.
        SerialCase{"dmi_type_1_serial_without_value",
                   "Chassis Information\n\tSerial Number: CH-1\nHandle 0x0001, DMI type 1, 27 bytes\n"
                   "System Information\n\tManufacturer: M\n\tProduct Name: P\n\tVersion: V\n\tSerial Number:\n",
                   nullptr, "CH-1", nullptr},
        SerialCase{"dmi_type_1_serial_out_of_place",
                   "Chassis Information\n\tSerial Number: CH-2\nHandle 0x0001, DMI type 1, 27 bytes\n"
                   "System Information\n\tManufacturer: M\n\tSerial Number: S-1\n\tVersion: V\n\tProduct Name: P\n",
                   nullptr, "CH-2", nullptr}),
    [](const ::testing::TestParamInfo<SerialCase>& info) { return std::string(info.param.name); });

// The override file is the user's: a FIFO in its place (no writer will
// come) is no file to read, and the scan goes on to dmidecode's serial
// number instead of waiting for good.
TEST_F(FixtureMachine, a_fifo_in_the_override_files_place_is_passed_over)
{
    Dmidecode("Base Board Information\n\tSerial Number: BOARD-2\n");
    const std::string fifo = home.path() + "/.vadidurarizu/tralvic/adser";
    Override("");
    ASSERT_EQ(0, unlink(fifo.c_str()));
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    EXPECT_EQ("BOARD-2", CxHardware().GetRecord().SerialNumber);
}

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
    PrivateFolders::Write("/etc/redhat-release", "Enterprise Linux release 4 (Update 2)\n");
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
    EXPECT_EQ("", Runs()) << "no program ran";
}

// ifconfig runs through the shell with the interface's name: the fifth word
// of its first line of it. Where that line has no fifth word (net-tools 2.x
// give the address on a later line without the name), the kernel's address
// of the adapter, in capitals.
TEST_F(FixtureMachine, hardware_address_of_an_interface)
{
    Program("/sbin/ifconfig", "echo 'eth0      Link encap:Ethernet  HWaddr 00:0C:29:12:34:56  '\n"
                              "echo '          inet addr:10.0.0.2  Bcast:10.0.0.255  Mask:255.255.255.0'\n"
                              "echo 'eth0:1    Link encap:Ethernet  HWaddr 00:0C:29:12:34:56  '\n"
                              "echo 'wlan0     Link encap:Ethernet  HWaddr AA:BB:CC:DD:EE:FF  '\n"
                              "echo 'tun0: flags=4305<UP,POINTOPOINT,RUNNING,NOARP,MULTICAST>  mtu 1500'\n"
                              "echo 'eth1: flags=4163<UP,BROADCAST,RUNNING,MULTICAST>  mtu 1400'\n"
                              "echo '        inet 192.0.2.2  netmask 255.255.255.0  broadcast 192.0.2.255'\n"
                              "echo '        ether 02:fc:00:00:00:0a  txqueuelen 1000  (Ethernet)'\n"
                              "echo 'eth1:2: flags=4163<UP,BROADCAST,RUNNING,MULTICAST>  mtu 1400'\n"
                              "echo 'eth2: flags=4163<UP,BROADCAST,RUNNING,MULTICAST>  mtu 1500'\n");
    // The kernel's addresses: eth0's differs from ifconfig's line, tun0 has
    // none, eth2 is not there.
    const std::pair<const char*, const char*> kernel[] = {
        {"eth0", "02:00:00:00:00:99\n"}, {"eth1", "02:fc:00:00:00:0a\n"}, {"tun0", "\n"}, {"wlan0", "02:00:00:00:00:98\n"}};
    for (const auto& [name, address] : kernel)
        PrivateFolders::Write(runs.file("net/") + name + "/address", address);
    ASSERT_TRUE(folders.ShowFolder(runs.file("net"), "/sys/class/net"));

    const std::pair<const char*, const char*> cases[] = {
        {"eth0", "00:0C:29:12:34:56"}, // ifconfig's line wins
        {"eth0:1", "00:0C:29:12:34:56"},
        {"wlan0", "AA:BB:CC:DD:EE:FF"},
        {"eth1", "02:FC:00:00:00:0A"}, // net-tools 2.x
        {"eth1:2", "02:FC:00:00:00:0A"},
        {"tun0", ""},
        {"eth2", ""},
        {"eth9", ""},
    };
    for (const auto& [name, address] : cases)
        EXPECT_EQ(address, ReadHardwareAddress(name)) << name;
    EXPECT_EQ(std::size(cases), RunsOf("/sbin/ifconfig"));
}

// The system lists whatever name a program gave an interface: a name that the
// shell would take for syntax (or fgrep for an option) runs nothing.
TEST_F(FixtureMachine, an_interface_name_that_is_shell_syntax_runs_no_command)
{
    LogRecorder log;
    const std::string marker = runs.file("ran");
    const std::string touch = "touch " + marker;
    const std::string names[] = {"a;" + touch, "$(" + touch + ")", "`" + touch + "`", "a|" + touch,
                                 "a b",        "a&&id",            "a>b",             "a'b",
                                 "a\"b",       "a\nid",            "-v",              "*",
                                 "",           "a\\b",            "a;id",            "verylonginterface0",
                                 std::string("eth0\0;id", 8), "eth\xe9"};
    for (const std::string& name : names)
        EXPECT_EQ("", ReadHardwareAddress(name)) << name;
    EXPECT_EQ("", Runs()) << "ifconfig did not run";
    EXPECT_TRUE(log.Has("CxHardwareInformation::ReadLinuxNetworkAdapters: a;id is no name for a command; "
                        "no hardware address, no gateways\n"));
    EXPECT_FALSE(TestSupport::fileExists(marker));
    // The names the kernel gives run their commands.
    for (const char* name : {"eth0", "eth0:1", "enp0s31f6", "br-1a2b3c4d5e6f", "eth0.100", "wlp2s0_x"})
        ReadHardwareAddress(name);
    EXPECT_EQ(6u, RunsOf("/sbin/ifconfig"));
}

// A whole scan asks ifconfig and route about each interface entry of this
// machine (a stand-in answers for each name, in the old layout), also about
// an address listed already, and lists each hardware address once.
TEST_F(FixtureMachine, each_adapter_gets_the_hardware_address_that_ifconfig_gives)
{
    std::vector<InterfaceAddress> found;
    for (const InterfaceAddress& a : ListInterfaceAddresses())
        if (a.name.compare(0, 2, "lo") != 0)
            found.push_back(a);
    if (found.empty())
        GTEST_SKIP() << "no interface here but the loopback ones";
    std::string script;
    std::vector<std::pair<std::string, std::string>> macs; // name, address, in the stand-in's order
    for (const InterfaceAddress& a : found) {
        ASSERT_TRUE(IsCommandSafeInterfaceName(a.name)) << a.name;
        char mac[32];
        snprintf(mac, sizeof mac, "02:00:00:00:00:%02X", static_cast<unsigned>(macs.size()));
        macs.emplace_back(a.name, mac);
        script += "echo '" + a.name + "   Link encap:Ethernet  HWaddr " + mac + "  '\n";
    }
    Program("/sbin/ifconfig", script);
    // What "fgrep NAME" finds first: the line of the first name that holds NAME.
    std::vector<std::string> expected;
    std::vector<std::string> addresses;
    for (const InterfaceAddress& a : found) {
        if (std::find(addresses.begin(), addresses.end(), a.address) != addresses.end())
            continue;
        addresses.push_back(a.address);
        const auto first = std::find_if(macs.begin(), macs.end(), [&](const auto& m) {
            return m.first.find(a.name) != std::string::npos;
        });
        if (std::find(expected.begin(), expected.end(), first->second) == expected.end())
            expected.push_back(first->second);
    }
    const CxHardwareRecord record = CxHardware().GetRecord();
    EXPECT_EQ(expected, record.HardwareAddresses);
    EXPECT_EQ(addresses, record.NetworkAddresses);
    EXPECT_EQ(found.size(), RunsOf("/sbin/ifconfig")) << Runs();
    EXPECT_EQ(found.size(), RunsOf("/sbin/route")) << Runs();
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
    // Each adapter with an address (and a name fit for a command) has the
    // one the kernel keeps for it.
    for (const InterfaceAddress& a : ListInterfaceAddresses()) {
        std::string mac = TestSupport::readFile("/sys/class/net/" + a.name.substr(0, a.name.find(':')) + "/address");
        mac = mac.substr(0, mac.find('\n'));
        std::transform(mac.begin(), mac.end(), mac.begin(),
                       [](char c) { return static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c); });
        if (a.name.compare(0, 2, "lo") == 0 || mac.empty() || !IsCommandSafeInterfaceName(a.name))
            continue;
        EXPECT_EQ(1, std::count(record.HardwareAddresses.begin(), record.HardwareAddresses.end(), mac))
            << a.name << " " << mac;
    }
}

// In a network namespace of its own, described through this platform's
// ifconfig and route: two adapters of known hardware addresses, the first
// with an alias and the second with an address of the first besides its own
// (one record per address: the second is dropped), two adapters whose names
// begin with "lo" (left out), and one whose name is shell syntax (its address
// is listed; no command runs with its name: the shell would make the file
// "made"). Exit status 0: as expected; 1: not, on standard error; 3: no
// namespace or adapters to be had here, the reason on standard error.
int describeOwnAdapters()
{
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0) {
        fprintf(stderr, "no network namespace of the test's own: %s\n", strerror(errno));
        return 3;
    }
    const char* const adapters =
        "PATH=/usr/sbin:/sbin:/usr/bin:/bin; "
        "ip link add v0 address 02:00:5e:10:20:aa type veth peer name v1 address 02:00:5e:10:20:bb"
        " && ip addr add 10.77.1.2/24 dev v1 && ip addr add 10.77.0.2/24 dev v0"
        " && ip addr add 10.77.0.3/24 dev v0 label v0:1 && ip addr add 10.77.0.2/32 dev v1"
        " && ip link set v0 up && ip link set v1 up"
        " && ip link add lo0 address 02:00:5e:10:20:cc type veth peer name loop1 address 02:00:5e:10:20:dd"
        " && ip addr add 10.77.9.9/24 dev lo0 && ip addr add 10.77.9.8/24 dev loop1"
        " && ip link add 'n;>made' address 02:00:5e:10:20:ee type veth peer name 'm;>made'"
        " && ip addr add 10.77.5.2/24 dev 'n;>made'";
    if (std::system(adapters) != 0) {
        fprintf(stderr, "no veth adapters (ip, the veth driver) here\n");
        return 3;
    }
    char folder[] = "/var/tmp/adapters-XXXXXX";
    if (!::mkdtemp(folder) || ::chdir(folder) != 0) {
        fprintf(stderr, "no folder to run the scan in: %s\n", strerror(errno));
        return 1;
    }
    const CxHardwareRecord record = CxHardware().GetRecord();
    std::vector<std::string> hardware = record.HardwareAddresses;
    std::sort(hardware.begin(), hardware.end());
    int failed = 0;
    if (hardware != std::vector<std::string>{"02:00:5E:10:20:AA", "02:00:5E:10:20:BB"}) {
        fprintf(stderr, "hardware addresses:");
        for (const std::string& mac : hardware)
            fprintf(stderr, " '%s'", mac.c_str());
        fprintf(stderr, "\n");
        failed = 1;
    }
    const std::vector<std::string> network = record.NetworkAddresses;
    std::vector<std::string> sorted = network;
    std::sort(sorted.begin(), sorted.end());
    if (sorted != std::vector<std::string>{"10.77.0.2", "10.77.0.3", "10.77.1.2", "10.77.5.2"}) {
        fprintf(stderr, "network addresses:");
        for (const std::string& address : network)
            fprintf(stderr, " %s", address.c_str());
        fprintf(stderr, "\n");
        failed = 1;
    }
    if (::access("made", F_OK) == 0) {
        fprintf(stderr, "a command ran with the name that is shell syntax\n");
        failed = 1;
    }
    ::unlink("made");
    if (::chdir("/") == 0)
        ::rmdir(folder);
    return failed;
}

TEST(Hardware, each_adapter_gets_its_hardware_address_through_this_platforms_ifconfig)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(describeOwnAdapters());
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "no network namespace with adapters of the test's own here";
    EXPECT_EQ(0, WEXITSTATUS(status)) << "the addresses differ (on standard error)";
}

} // namespace
