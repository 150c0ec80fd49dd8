/*
 * Checks how MergeSessionSettings combines a site policy with the user's own settings, and how
 * CxConfiguration::SaveAs writes a settings record that a second CxConfiguration reads back. The
 * merge tests work on plain records in memory and set just the fields they need. The SaveAs tests
 * write into a temporary folder, look at the raw text for its exact form, then compare the values
 * read back.
 */
#include "CxConfiguration.h"
#include "SessionSettingsMerge.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxSessionSettings;

namespace {

using TestSupport::TempDir;

CxSessionSettings drivePolicy()
{
    CxSessionSettings p;
    p.Override = 1;
    p.MapDrivesOverride = 0;
    p.MapDrives = 1;
    p.DriveFilter = "%CD";
    p.MapDrivesList = "X:/x;";
    return p;
}

TEST(MergeSessionSettings, drive_filter_takes_the_users_drives_and_leaves_the_policy_alone)
{
    // The policy's own list comes first, then an entry for the filter's "%", then the user's
    // drives that the filter names. Letters match in either case and come out upper case without
    // their path, so "d:/d;" gives "D:;". A lone "*" yields both letters of the filter. Duplicates
    // stay: two entries for c give "C:;C:;".
    struct Case
    {
        const char* local;
        const char* merged;
    } cases[] = {
        {"C:/c;d:/d;", "X:/x;%:;C:;D:;"},
        {"*", "X:/x;%:;C:;D:;"},
        {"C:/c;c:/c2;", "X:/x;%:;C:;C:;"},
    };
    for (const Case& c : cases) {
        const CxSessionSettings policy = drivePolicy();
        CxSessionSettings local;
        local.MapDrivesList = c.local;
        CxSessionSettings merged;
        MergeSessionSettings(&policy, &local, &merged);
        EXPECT_EQ(merged.MapDrivesList, c.merged) << c.local;
        EXPECT_EQ(policy.DriveFilter, "%CD"); // a second merge still sees the dynamic drives
    }
}

// Wallpaper has its override flag at 1, so the user's 1 beats the policy's 0; Themes has it at 0,
// so the policy's 1 stays. A policy value of -1 is open and is filled from the user, as Width is
// with 1280.
TEST(MergeSessionSettings, override_flags_decide_which_user_values_count)
{
    CxSessionSettings policy;
    policy.Override = 1;
    policy.Wallpaper = 0;
    policy.WallpaperOverride = 1;
    policy.Themes = 1;
    policy.ThemesOverride = 0;
    policy.MapDrivesOverride = 1;
    policy.MapDrives = 0;
    policy.Width = -1;
    policy.FullScreen = -1;
    policy.ExecApp = "app";
    CxSessionSettings local;
    local.Wallpaper = 1;
    local.Themes = 0;
    local.MapDrives = 1;
    local.MapDrivesList = "C:/c;";
    local.FullScreen = 0;
    local.Width = 1280;
    local.ExecApp = "mine";
    CxSessionSettings merged;
    merged.ProtocolOverride = 5; // kept from merged
    MergeSessionSettings(&policy, &local, &merged);
    EXPECT_EQ(merged.Wallpaper, 1);
    EXPECT_EQ(merged.Themes, 1);
    EXPECT_EQ(merged.MapDrives, 1);
    EXPECT_EQ(merged.MapDrivesList, "C:/c;");
    EXPECT_EQ(merged.FullScreen, 0); // step 3 sets 1, then the open value comes from local
    EXPECT_EQ(merged.Width, 1280);
    EXPECT_EQ(merged.ExecApp, "app");
    EXPECT_EQ(merged.ProtocolOverride, 5);

    // The same merged record is used again, so these checks also show that the first merge's
    // results (1, 0 and 1280) are replaced and not kept.
    policy.Override = 0; // nothing of the user's counts
    MergeSessionSettings(&policy, &local, &merged);
    EXPECT_EQ(merged.Wallpaper, 0);
    EXPECT_EQ(merged.FullScreen, 1);
    EXPECT_EQ(merged.Width, -1);
}

// With both records null the destination keeps what it held, here Width 123.
TEST(MergeSessionSettings, null_records_and_a_merge_into_the_policy_itself)
{
    CxSessionSettings merged;
    merged.Width = 123;
    MergeSessionSettings(nullptr, nullptr, &merged);
    EXPECT_EQ(merged.Width, 123);

    CxSessionSettings policy = drivePolicy();
    policy.Height = -1;
    // Source and destination are one record, so a merge that cleared its destination before
    // reading the policy would lose its input.
    MergeSessionSettings(&policy, nullptr, &policy);
    EXPECT_EQ(policy.FullScreen, 1);
    EXPECT_EQ(policy.BBPin, 1);
}

class SaveAsTest : public ::testing::Test
{
protected:
    // Must stay declared before config, whose initializer asks it for a path.
    TempDir dir;
    // The fixture never creates "none", so each test fills in the configuration values it needs
    // itself.
    CxConfiguration config{'f', dir.file("none")};
};

TEST_F(SaveAsTest, written_file_reads_back_with_the_same_policy_and_leaves_the_record_unchanged)
{
    CxSessionSettings s;
    s.Width = 1280;
    s.Height = 1024;
    s.ColorDepth = 16;
    s.Keys = 0;
    s.MapDrives = 1;
    // The dynamic drives entry has two forms: "%:;" in memory and "DrivesDynamic:;" in the file.
    // Saving converts one way and reading the other, so the record read back must show "%:;"
    // again.
    s.MapDrivesList = "C:/c;%:;";
    s.Span = 1;
    s.CommandFlags = "-x";
    s.LumoErrorTimeout = 40000;
    config.Gateways = {"Primary", "backup"};
    config.TitlebarText = "Title";
    config.ConnectionBar.Location = 2;
    config.EnablePassword = false;
    config.CertificateAuthorityFile = "/etc/tarnix/ca.pem"; // the saved file keeps the site's authorities
    const std::string path = dir.file("saved.tarnix");
    // "PRIMARY" differs from the listed "Primary" in case alone: the gateway list must come out
    // with its two names and their spelling unchanged, with no third entry.
    ASSERT_EQ(config.SaveAs(path.c_str(), &s, "Saved settings", "PRIMARY", {"1024x768", "800x600"}), 0);
    EXPECT_EQ(s.MapDrivesList, "C:/c;%:;"); // the record keeps its in-memory form

    const std::string text = TestSupport::readFile(path);
    EXPECT_NE(text.find("[Gateways]\nPrimary\nbackup\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MapDrivesList=C:/c;DrivesDynamic:;\n"), std::string::npos);
    // Neither of these two keys was given a value above, so neither may turn up in the file.
    EXPECT_EQ(text.find("LumoWarningTimeout"), std::string::npos);
    EXPECT_EQ(text.find("DefaultInsecurePassword"), std::string::npos);

    CxConfiguration back('f', path);
    EXPECT_EQ(back.DefaultPolicy, "Saved settings");
    EXPECT_EQ(back.Gateways, config.Gateways);
    EXPECT_EQ(back.Resolutions, (std::vector<std::string>{"1024x768", "800x600"}));
    EXPECT_EQ(back.TitlebarText, "Title");
    EXPECT_EQ(back.ConnectionBar.Location, 2);
    EXPECT_FALSE(back.EnablePassword);
    EXPECT_EQ(back.CertificateAuthorityFile, "/etc/tarnix/ca.pem");
    const CxSessionSettings& r = back.m_SessionSettings;
    EXPECT_EQ(r.Width, 1280);
    EXPECT_EQ(r.Height, 1024);
    EXPECT_EQ(r.ColorDepth, 16);
    EXPECT_EQ(r.Keys, 0);
    EXPECT_EQ(r.MapDrivesList, "C:/c;%:;");
    EXPECT_EQ(r.Span, 1);
    EXPECT_EQ(r.CommandFlags, "-x");
    EXPECT_EQ(r.LumoErrorTimeout, 40000);
    // The flags are never set on s, yet must be on after reading; a 0 in any of the three would
    // make the whole expression 0.
    EXPECT_EQ(r.MapDrivesOverride & r.SpanOverride & r.KeysOverride, 1);
}

TEST_F(SaveAsTest, gateway_argument_and_unwritable_path)
{
    CxSessionSettings s;
    const std::string path = dir.file("g.tarnix");
    ASSERT_EQ(config.SaveAs(path.c_str(), &s, "P", "newhost", {}), 0);
    // No gateway was configured, so the argument becomes the section's one entry; the blank line
    // right after it shows that nothing else follows.
    EXPECT_NE(TestSupport::readFile(path).find("[Gateways]\nnewhost\n\n"), std::string::npos);
    // SaveAs reports failure with 1 and does not create the missing folder.
    EXPECT_EQ(config.SaveAs(dir.file("missing/dir.tarnix").c_str(), &s, "P", "", {}), 1);
    EXPECT_FALSE(TestSupport::fileExists(dir.file("missing/dir.tarnix")));
}

} // namespace
