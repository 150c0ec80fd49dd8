/*
 * Checks how CxConfiguration builds its values from layered files and how a policy section becomes
 * session settings. The fixture gives each test its own HOME, /etc and /opt, and the constructor
 * reads the personal file, then the access device file, then the global override. The PolicyReader
 * tests that read a section set m_CurrentFile by hand and call ReadPolicy, which takes the section
 * from that file. The debug value is shared by the whole process and can be changed by loading a
 * file, so the fixture sets it to 0 before and after each test.
 */
#include "CxConfiguration.h"
#include "DebugLog.h"

#include "PrivateFolders.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxSessionSettings;

namespace {

using TestSupport::TempDir;
using TestSupport::TempHome;

using ClientTest::PrivateFolders;

// HOME in a temporary directory, /etc and /opt of the test's own.
class ConfigurationTest : public ::testing::Test
{
protected:
    ConfigurationTest() { SetDebugValue(0); }
    ~ConfigurationTest() override { SetDebugValue(0); }
    void SetUp() override { REQUIRE_PRIVATE_FOLDERS(folders); }

    // The home directory's file, which hides the one in /etc when both exist.
    std::string personal(const std::string& text) { return write(home.path() + "/morvdc.tarnix", text); }
    static std::string accessDevice(const std::string& text)
    {
        return write("/opt/ostreltarnix/morvdc_accessdevice.tarnix", text);
    }
    static std::string global(const std::string& text) { return write("/opt/ostreltarnix/morvdc_admin.tarnix", text); }
    static std::string write(const std::string& path, const std::string& text)
    {
        PrivateFolders::Write(path, text);
        return path;
    }

    TempHome home;
    PrivateFolders folders{{"/etc", "/opt"}};
};

TEST_F(ConfigurationTest, no_file_anywhere_keeps_every_default)
{
    // Capturing starts before the object is made because the constructor does the loading and logs
    // while it does so.
    testing::internal::CaptureStdout();
    SetDebugValue(DebugToStdout);
    CxConfiguration config('f');
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(config.ConnectTimeout, 20);
    EXPECT_EQ(config.DebugLogFileMaxSize, 1024);
    // One debug file per user: a file of another user's in /tmp is not ours to write.
    EXPECT_EQ(config.DebugLogFile, "/tmp/morvdc." + std::to_string(getuid()) + ".log");
    EXPECT_EQ(config.ConnectionBar.ShowDelay, 500);
    EXPECT_TRUE(config.ConnectionBar.Enable);
    EXPECT_EQ(config.EnableDomain, 1);
    EXPECT_EQ(config.DisclaimerDisplayTimeout, 30);
    EXPECT_EQ(config.SmartcardCSP, "ActivCard Gold Cryptographic Service Provider");
    EXPECT_EQ(config.CertificateAuthorityFile, ""); // the system's authorities only
    EXPECT_NE(log.find("> Looking for Personal configuration file\n>> Personal configuration file was not found.\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(">> Global Override configuration file was not found.\n"), std::string::npos);
}

TEST_F(ConfigurationTest, reads_the_three_layers_in_order_each_over_the_last)
{
    // Policies=P and Gateways=G name the sections that hold the lists, one entry per line. "Saved
    // settings" is both an entry of [P] and the name of a section with values of its own.
    personal("[morvdc]\nConnectTimeout=30\nTitlebarText=Mine\nFailover=1\nPolicies=P\nGateways=G\n"
             "DefaultPolicy=Saved settings\n[P]\nSaved settings\nOffice\n[G]\n  host1  \nhost2\n"
             "[Saved settings]\nWidth=1024\nHeight=768\n");
    // Repeats Office and adds Kiosk, to show that policy lists are merged without duplicates. Its
    // [Saved settings] holds a height only, so the width has to come from the personal file.
    accessDevice("[morvdc]\nConnectTimeout=40\nPolicies=P\nAssetGroup=A\n[P]\nOffice\nKiosk\n[A]\nlab\n"
                 "[Saved settings]\nHeight=700\n");
    // Mixes empty values with ones out of range: an empty text replaces the earlier one, while an
    // empty number leaves it alone.
    global("[morvdc]\nTitlebarText=\nConnectTimeout=\nEnablePassword=2\nUiMode=7\nDisclaimerDisplay.Timeout=0\n"
           "CertificateAuthorityFile= /etc/tarnix/ca.pem \n");
    write("/etc/morvdc.tarnix", "[morvdc]\nFailover=5\n"); // shadowed by the home directory's file

    CxConfiguration config('f');
    EXPECT_EQ(config.ConnectTimeout, 40);  // access device over personal; empty in global keeps it
    EXPECT_EQ(config.TitlebarText, "");    // empty in global clears it
    EXPECT_EQ(config.Failover, 1);         // only the home file is read of the two Personal files
    EXPECT_FALSE(config.EnablePassword);   // 2 is not 1
    // The 7 from the global file is not taken over.
    EXPECT_EQ(config.UiMode, 0);
    // A timeout of 0 gives the default of 30 seconds, not an immediate end.
    EXPECT_EQ(config.DisclaimerDisplayTimeout, 30);
    // The blanks around the value in the file are trimmed.
    EXPECT_EQ(config.CertificateAuthorityFile, "/etc/tarnix/ca.pem");
    EXPECT_EQ(config.Gateways, (std::vector<std::string>{"host1", "host2"}));
    EXPECT_EQ(config.AssetGroup, std::vector<std::string>{"lab"});
    // Entries keep the order of their first appearance: two from the personal file, then the one
    // new name from the access device file.
    EXPECT_EQ(config.Policies, (std::vector<std::string>{"Saved settings", "Office", "Kiosk"}));
    // One section per policy, read from each file that has it.
    EXPECT_EQ(config.DefaultPolicy, "Saved settings");
    // ReadPolicy runs per file, so values add up: 1024x768 from the personal file, then height 700
    // over it, giving 1024x700.
    EXPECT_EQ(config.m_SessionSettings.Width, 1024);
    EXPECT_EQ(config.m_SessionSettings.Height, 700);
    // Loading leaves the name of the last file read here, and ReadPolicy depends on this member.
    EXPECT_EQ(config.m_CurrentFile, "/opt/ostreltarnix/morvdc_admin.tarnix");

    // Loading again does not grow the policy list; values changed in memory
    // that no file holds stay.
    config.Autodial = 3;
    // Both [P] sections are read again, four names with Office twice, yet the list stays at three.
    config.Load('m', "", config.DefaultPolicy);
    EXPECT_EQ(config.Policies.size(), 3u);
    EXPECT_EQ(config.Autodial, 3);
}

TEST_F(ConfigurationTest, list_sections_missing_or_with_blank_lines)
{
    // Covers a list whose section does not exist and one with a line of blanks inside.
    personal("[morvdc]\nGateways=Missing\nResolutions=R\n[R]\n1024x768\n   \n800x600\n");
    CxConfiguration config('f');
    EXPECT_TRUE(config.Gateways.empty());
    // A blank line inside a section is kept as an empty entry, so code that uses the list must
    // cope with one.
    EXPECT_EQ(config.Resolutions, (std::vector<std::string>{"1024x768", "", "800x600"}));
}

TEST_F(ConfigurationTest, personal_file_falls_back_to_etc_and_to_a_given_path)
{
    write("/etc/morvdc.tarnix", "[morvdc]\nFailover=5\n");
    EXPECT_EQ(CxConfiguration('f').Failover, 5);

    personal("[morvdc]\nFailover=6\n");
    TempDir elsewhere;
    const std::string other = elsewhere.write("other.tarnix", "[morvdc]\nFailover=7\n");
    // A path given to the constructor takes the place of both personal files.
    EXPECT_EQ(CxConfiguration('f', other).Failover, 7);
    // A given path that does not exist has no fallback: the result is the default 0, neither 6
    // from the home directory nor 5 from /etc.
    EXPECT_EQ(CxConfiguration('f', elsewhere.file("none")).Failover, 0);
}

// The layers are read where they are installed, whatever the environment
// says: a user cannot pass the administrator's layer by.
TEST_F(ConfigurationTest, the_override_layers_are_read_whatever_the_environment_says)
{
    // Holds files named like the real ones but with KioskMode=0, so a layer read from here would
    // show up in the result.
    TempDir decoy;
    decoy.write("morvdc_admin.tarnix", "[morvdc]\nKioskMode=0\n");
    decoy.write("morvdc.tarnix", "[morvdc]\nKioskMode=0\n");
    global("[morvdc]\nKioskMode=3\n");
    write("/etc/morvdc.tarnix", "[morvdc]\nFailover=5\n");
    for (const char* name : {"MORVIK_INSTALL_DIR", "MORVIK_ETC_DIR"})
        setenv(name, decoy.path().c_str(), 1);
    // Loading happens while the variables are set; they are removed before the checks so that
    // later tests do not see them.
    CxConfiguration config('f');
    for (const char* name : {"MORVIK_INSTALL_DIR", "MORVIK_ETC_DIR"})
        unsetenv(name);
    EXPECT_EQ(config.KioskMode, 3);
    // The decoy has no Failover entry, so 5 can only come from /etc.
    EXPECT_EQ(config.Failover, 5);
}

TEST_F(ConfigurationTest, debug_flags_follow_the_file_at_once_and_the_password_is_never_logged)
{
    // The %s shows that the password is kept literally and would betray its use as a format
    // string. Debug=4 is in the first layer read, so the later steps of the same load are already
    // logged.
    personal("[morvdc]\nDefaultInsecurePassword=Secr3t%s\nDebug=4\nDefaultPolicy=\n");
    testing::internal::CaptureStdout();
    CxConfiguration config('f');
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(DebugValue(), 4);
    EXPECT_EQ(config.DefaultInsecurePassword, "Secr3t%s");
    EXPECT_NE(log.find("No default policy\n"), std::string::npos) << log;
    EXPECT_NE(log.find("> Looking for Global Override configuration file\n"), std::string::npos);
    // Searches without the %s, so the password is found even if a format call had replaced that
    // part.
    EXPECT_EQ(log.find("Secr3t"), std::string::npos) << log;
}

// Reads the [Saved settings] section of text after the record was given start values.
CxSessionSettings readPolicy(const std::string& sectionBody, void (*prepare)(CxSessionSettings&) = nullptr)
{
    TempDir dir;
    const std::string path = dir.write("p.tarnix", "[morvdc]\n[Saved settings]\n" + sectionBody);
    // Built with a personal file that does not exist, so the section under test is read only by
    // the ReadPolicy call below.
    CxConfiguration config('f', dir.file("none"));
    // Runs after the constructor has loaded and before ReadPolicy, so its start values are what
    // the policy read finds.
    if (prepare)
        prepare(config.m_SessionSettings);
    // ReadPolicy takes no path; it reads from the file named here.
    config.m_CurrentFile = path;
    config.ReadPolicy("Saved settings");
    return config.m_SessionSettings;
}

TEST(PolicyReader, defaults_after_reset)
{
    CxSessionSettings s;
    EXPECT_EQ(s.Width, 800);
    EXPECT_EQ(s.Height, 600);
    EXPECT_EQ(s.ColorDepth, 24);
    EXPECT_EQ(s.FullScreen, 1);
    EXPECT_EQ(s.Keys, 2);
    EXPECT_EQ(s.LumoErrorTimeout, 30000);
    EXPECT_EQ(s.LumoWarningTimeout, 2000);
    EXPECT_EQ(s.LumoDialogTimeout, 15000);
    EXPECT_EQ(s.ImageQuality, 65);
    EXPECT_EQ(s.MaxReconnects, -1);
    EXPECT_EQ(s.WarningColorUnset, 1);
    EXPECT_EQ(s.MapDrivesOverride + s.MapPortsOverride + s.MapPrintersOverride + s.MapSmartcardsOverride +
                  s.DriveListOverride,
              0);
    // The bitwise AND is 1 only if each of the five flags has its lowest bit set, so one
    // comparison covers them all.
    EXPECT_EQ(s.SpanOverride & s.KeysOverride & s.SoundOverride & s.ProtocolOverride & s.KeyRepeatEnabledOverride, 1);
}

TEST(PolicyReader, override_zero_clears_the_flags_and_converts_values)
{
    // The section sets none of these fields, so the new values come from converting what was
    // already in the record: -1 becomes 1 for FullScreen and CacheSize, and 65 for ImageQuality.
    const CxSessionSettings s = readPolicy("Override=0\n", [](CxSessionSettings& r) {
        r.FullScreen = -1;
        r.CacheSize = -1;
        r.ImageQuality = -1;
        r.MapDrivesList = "C:/;";
    });
    EXPECT_EQ(s.Override, 0);
    for (int32_t flag : {s.CompressionOverride, s.WallpaperOverride, s.SoundOverride, s.KeysOverride,
                         s.MapDrivesOverride, s.DriveListOverride, s.ColorDepthOverride, s.SpanOverride,
                         s.MapUSBOverride, s.KeyRepeatEnabledOverride})
        EXPECT_EQ(flag, 0);
    // Not among the flags that Override=0 clears.
    EXPECT_EQ(s.NetworkAuthenticationOverride, 1);
    EXPECT_EQ(s.ProtocolOverride, 1); // never set by a policy read
    EXPECT_EQ(s.MapDrivesList, "");
    EXPECT_EQ(s.FullScreen, 1);
    EXPECT_EQ(s.CacheSize, 1);
    EXPECT_EQ(s.ImageQuality, 65);
}

TEST(PolicyReader, converts_values_by_the_table)
{
    // The member pointer lets one table check different fields. Most rows show what an
    // out-of-range value becomes: SoundQuality 0 and 4 give 2 while 3 is kept, and
    // NetworkAuthentication 3 gives 0 while 2 is kept.
    struct Case
    {
        const char* body;
        int32_t CxSessionSettings::*field;
        int32_t expected;
    } cases[] = {
        {"Sound=1\nMute=0\n", &CxSessionSettings::Mute, 1},
        {"Sound=-1\nMute=1\n", &CxSessionSettings::Mute, 1},
        {"SoundQuality=0\n", &CxSessionSettings::SoundQuality, 2},
        {"SoundQuality=4\n", &CxSessionSettings::SoundQuality, 2},
        {"SoundQuality=3\n", &CxSessionSettings::SoundQuality, 3},
        {"Span=2\n", &CxSessionSettings::Span, 0},
        {"ClearType=5\n", &CxSessionSettings::ClearType, 1},
        {"NetworkAuthentication=3\n", &CxSessionSettings::NetworkAuthentication, 0},
        {"NetworkAuthentication=2\n", &CxSessionSettings::NetworkAuthentication, 2},
        {"Wallpaper=7\n", &CxSessionSettings::Wallpaper, 1},
        {"Override=1\nCompression=0\n", &CxSessionSettings::CompressionOverride, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readPolicy(c.body).*c.field, c.expected) << c.body;
    // 65560 is 65536 + 24, so 24 is what its low 16 bits hold; it is the default as well.
    EXPECT_EQ(readPolicy("ColorDepth=65560\n").ColorDepth, 24);
    // Only the first DrivesDynamic: is replaced by %:, the second stays as written.
    EXPECT_EQ(readPolicy("MapDrivesList=C:/mnt/c;DrivesDynamic:;DrivesDynamic:;\n").MapDrivesList,
              "C:/mnt/c;%:;DrivesDynamic:;");
}

TEST(PolicyReader, finds_sections_by_whole_name_ignoring_case_only)
{
    TempDir dir;
    CxConfiguration config('f', dir.file("none"));
    // The blanks inside "[ Office ]" belong to the section's name. The name asked for is trimmed,
    // so it cannot match that header.
    config.m_CurrentFile = dir.write("p", "[SAVED SETTINGS]\nWidth=1\n[ Office ]\nWidth=2\n");
    EXPECT_TRUE(config.PolicySectionExists("Saved settings"));
    EXPECT_TRUE(config.PolicySectionExists(" Saved settings "));
    EXPECT_FALSE(config.PolicySectionExists("Office"));
    config.ReadPolicy(" saved settings"); // trimmed for the keys too
    EXPECT_EQ(config.m_SessionSettings.Width, 1);
    config.ReadPolicy("Office");
    // A section that is not found leaves the record alone: the width is still 1 from the read
    // before, neither 2 nor the default 800.
    EXPECT_EQ(config.m_SessionSettings.Width, 1);
}

TEST(PolicyReader, finds_a_section_after_many_headers)
{
    std::string text;
    // Puts a hundred headers before the wanted one, so a limit on how many are searched would
    // show.
    for (int i = 0; i < 100; ++i)
        text += "[Section number " + std::to_string(i) + "]\n";
    const CxSessionSettings s = readPolicy("", nullptr); // baseline
    TempDir dir;
    CxConfiguration config('f', dir.file("none"));
    config.m_CurrentFile = dir.write("p", text + "[Late]\nWidth=1280\n");
    config.ReadPolicy("Late");
    EXPECT_EQ(config.m_SessionSettings.Width, 1280);
    EXPECT_EQ(s.Width, 800);
}

} // namespace
