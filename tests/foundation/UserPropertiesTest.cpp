/*
 * Exercises the receiver's settings table, UserProperties, from its built-in catalogue through
 * parsing, session settings, saving rules and linked names. Nearly everything runs on the
 * Catalogue fixture, which builds a new table per test, and the parameterized suites derive from
 * it to reuse that setup. Settings are written by direct call, by a text line or by an argument
 * list, then read back as strings through the fixture's helpers. Change notifications are posted
 * rather than run at once, so a test that depends on their effect has to call deliverPosted()
 * before it looks.
 */
#include "Globals.h"
#include "LogCapture.h"
#include "PropertyException.h"
#include "SettingKeys.h"
#include "SettingsTestSupport.h"
#include "UserProperties.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <set>
#include <string>
#include <thread>

using namespace ZyrUtilities;
using Receiver::UserProperties;
using SettingsTest::deliverPosted;
using TestSupport::LogCapture;

namespace {

// One expected row of the catalogue. A change to the built-in settings needs a matching row here,
// and the totals of 70 and 120 in the catalogue test have to move with it.
struct Entry
{
    // Written without the "Tralvic." prefix, which the catalogue test puts in front before looking
    // the name up.
    const char* key;
    Property::Type type;
    const char* defaultValue; // null: checked separately
    // True when a second Boolean setting, named like this one plus ".IsMutable", must exist as
    // well; false means that name must be absent.
    bool companion;
};

constexpr Property::Type B = Property::Bool;
constexpr Property::Type I = Property::Int;
constexpr Property::Type S = Property::String;

// The catalogue as the receiver's settings documentation lists it.
const Entry expectedCatalogue[] = {
    {"IsDisconnectWarningEnabled", B, "0", false},
    {"IsMenubarEnabled", B, "1", false},
    {"IsAutoMenubarEnabled", B, "0", true},
    {"IsBordersEnabled", B, "1", true},
    {"IsSnapEnabled", B, "1", true},
    {"Directory", S, "directory.txt", true},
    {"RecentSenders", Property::StringList, "", true},
    {"RecentWindowPositions", Property::IntList, "10 10", true},
    {"ConnectionWarningColor", S, "0x0", true},
    {"MaxImageUpdateRequests", I, "4", true},
    {"ParentProcessId", I, "0", true},
    {"IsMouseSyncEnabled", B, "1", true},
    {"MaxSenderListSize", I, "5", true},
    {"IsAlwaysPromptCredentialsEnabled", B, "0", true},
    {"IsGlobalImageUpdateMutable", B, "1", false},
    {"IsGlobalImageUpdateEnabled", B, "0", true},
    {"IsMatchReceiverResolutionEnabled", B, "0", true},
    {"IsMatchReceiverPhysicalDisplaysEnabled", B, "0", true},
    {"Browser.IsMutable", B, "1", false},
    {"Browser.Name", S, "firefox", true},
    {"Experience.IsMutable", B, "1", false},
    {"Experience.Mode", S, "FixedImageQuality", true},
    {"Experience.MinImageQuality", I, "20", true},
    {"Experience.MinUpdateRate", I, "30", true},
    {"ImageCodec.IsMutable", B, "1", false},
    {"ImageCodec.Quality", I, "65", true},
    {"ImageCodec.IsBoostEnabled", B, "1", true},
    {"Audio.IsMutable", B, "1", false},
    {"Audio.IsEnabled", B, "1", true},
    {"Audio.IsInStereo", B, "1", true},
    {"Audio.IsFollowsFocusEnabled", B, "0", true},
    {"Audio.Quality", I, "1", true},
    {"Mic.IsMutable", B, "1", false},
    {"Mic.IsEnabled", B, "0", true},
    {"Usb.IsMutable", B, "1", false},
    {"Usb.IsEnabled", B, "1", true},
    {"Usb.ActiveSession", I, "0", true},
    {"IsInputMethodForPasswordFieldEnabled", B, "0", true},
    {"Network.Timeout.IsMutable", B, "1", false},
    {"Network.Timeout.IsGuiEnabled", B, "1", false},
    {"Network.Timeout.Error", I, "30000", true},
    {"Network.Timeout.Warning", I, "2000", true},
    {"Network.Timeout.Dialog", I, "15000", true},
    {"Network.Router.IsEnabled", B, "0", true},
    {"Network.Router.Name", S, "", true},
    {"Hotkeys.IsMutable", B, "1", false},
    {"Hotkeys.IsSetupModeEnabled", B, "1", false},
    {"Hotkeys.IsGameModeEnabled", B, "1", false},
    {"Hotkeys.SetupModeSequence", S, "Shift Down, Space Down, Space Up", true},
    {"Hotkeys.IsSendCtrlAltEndAsCtrlAltDeleteEnabled", B, "1", true},
    {"Hotkeys.IsSendFirstKeyInSequenceEnabled", B, "0", true},
    {"Hotkeys.IsKeyRepeatEnabled", B, "0", true},
    {"Hotkeys.IsCtrlAltDeletePassThroughEnabled", B, "0", true},
    {"Clipboard.IsMutable", B, "1", false},
    {"Clipboard.IsEnabled", B, "1", true},
    {"Clipboard.FilterString", S,
     "|1|2|7|8|13|16|17|Ole Private Data|Object Descriptor|Link Source Descriptor"
     "|HTML Format|Rich Text Format|XML Spreadsheet|",
     true},
    {"Log.IsMutable", B, "1", false},
    {"Log.IsFileLoggerEnabled", B, "1", true},
    {"Log.Level", S, "INFO", true},
    {"Log.Filename", S, nullptr, true},
    {"Log.MaxFileSize", I, "1024", true},
    {"Stats.IsMutable", B, "1", false},
    {"Stats.IsColorizerEnabled", B, "0", true},
    {"AuthenticatorId", S, "Default", true},
    {"Plugins.IsEnabled", B, "1", true},
    {"Plugins.Directory", S, "plugins", true},
    {"Plugins.StartupTimeout", I, "10000", true},
    {"EnterpriseDirectory.CertAuthFile", S, "cacert.pem", false},
    {"EnterpriseDirectory.CertFile", S, "c_rsa1024_pub.pem", false},
    {"EnterpriseDirectory.KeyFile", S, "c_rsa1024_priv.pem", false},
};

// Gives each test its own table. It also replaces the process-wide default log file for the test's
// duration, because the default of Log.Filename comes from that global and would otherwise differ
// between machines.
class Catalogue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global is saved and replaced before the table is constructed, so the table cannot
        // pick up the real path. The closing deliverPosted() drains what construction posted, and
        // the test body starts with nothing pending.
        m_savedLogFile = Receiver::Globals::defaultLogFile;
        Receiver::Globals::defaultLogFile = "/home/someone/.vadidurarizu/tralvic/lumo.log";
        table = std::make_unique<UserProperties>();
        deliverPosted();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the table goes first, while the global still holds the test
        // path.
        table.reset();
        Receiver::Globals::defaultLogFile = m_savedLogFile;
    }

    // Yields null for an unknown name, which the tests use to check that a setting is absent.
    QProperty* get(const std::string& name) const { return table->getProperty(name); }
    // Dereferences the lookup unchecked, so the name must already exist; use get() where it may
    // not.
    std::string value(const std::string& name) const { return get(name)->slotGetValue(); }

    std::unique_ptr<UserProperties> table;

private:
    std::string m_savedLogFile;
};

} // namespace

// Checks the catalogue in both directions: each row must be found in the table with the right
// attributes, and the table must hold nothing beyond the rows and their companions.
TEST_F(Catalogue, holds_every_setting_with_its_type_default_flags_and_companion)
{
    EXPECT_EQ(std::size(expectedCatalogue), 70u);
    std::set<std::string> expectedNames;
    for (const Entry& e : expectedCatalogue) {
        const std::string name = std::string("Tralvic.") + e.key;
        SCOPED_TRACE(name);
        expectedNames.insert(name);
        QProperty* p = get(name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getType(), e.type);
        // Only Log.Filename has a null default in the rows; it is compared with the path that
        // SetUp put in the global.
        const std::string defaultValue =
            e.defaultValue ? e.defaultValue : Receiver::Globals::defaultLogFile;
        EXPECT_EQ(p->slotGetDefaultValue(), defaultValue);
        EXPECT_EQ(p->slotGetValue(), defaultValue);
        EXPECT_TRUE(p->isMutable());
        // Wrapping one side in std::string makes this compare characters; two plain char pointers
        // would compare addresses. The companion shares the result, so ParentProcessId.IsMutable
        // must be unsaved too.
        const bool saved = e.key != std::string("ParentProcessId");
        EXPECT_EQ(p->isSaved(), saved);

        QProperty* companion = get(name + ".IsMutable");
        if (!e.companion) {
            EXPECT_EQ(companion, nullptr);
            continue;
        }
        expectedNames.insert(name + ".IsMutable");
        ASSERT_NE(companion, nullptr);
        EXPECT_EQ(companion->getType(), Property::Bool);
        EXPECT_EQ(companion->slotGetDefaultValue(), "1");
        // Stats.IsColorizerEnabled is the one setting that starts out locked: its companion has
        // the default "1" like the others but the current value "0", so isPropertyMutable() must
        // say false.
        const bool colorizer = e.key == std::string("Stats.IsColorizerEnabled");
        EXPECT_EQ(companion->slotGetValue(), colorizer ? "0" : "1");
        EXPECT_EQ(companion->isSaved(), saved);
        EXPECT_EQ(table->isPropertyMutable(*p), !colorizer);
    }
    // 70 rows plus 50 companions make 120 names. With equal sizes and each expected name already
    // found, the two sets match; the loop below names the surplus entry if they don't.
    EXPECT_EQ(expectedNames.size(), 120u);
    EXPECT_EQ(table->size(), 120u);
    for (const auto& entry : *table)
        EXPECT_TRUE(expectedNames.count(entry.first)) << entry.first;
}

// The constants in the key header carry no prefix, so they go through fullName() before a lookup:
// "Log.Level" becomes "Tralvic.Log.Level".
TEST_F(Catalogue, keys_of_the_public_header_name_catalogue_settings)
{
    for (const char* key : {Receiver::Keys::LogLevel, Receiver::Keys::NetworkRouterName,
                            Receiver::Keys::ClipboardFilterString, Receiver::Keys::PluginsStartupTimeout,
                            Receiver::Keys::IsMatchReceiverPhysicalDisplaysEnabled})
        EXPECT_NE(get(UserProperties::fullName(key)), nullptr) << key;
    EXPECT_EQ(UserProperties::fullName(Receiver::Keys::LogLevel), "Tralvic.Log.Level");
}

namespace {

// A line for parseProperty(), the result it must return, and the setting to read afterwards with
// its expected value. Lines that are not consumed name the router setting, which must still hold
// "before".
struct CatalogueParseCase
{
    const char* line;
    bool consumed;
    const char* name;
    const char* value;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const CatalogueParseCase& c, std::ostream* os)
{
    *os << '"' << c.line << '"';
}

class CatalogueParse : public Catalogue, public ::testing::WithParamInterface<CatalogueParseCase>
{
};

} // namespace

TEST_P(CatalogueParse, applies_the_receivers_text_form)
{
    const CatalogueParseCase& c = GetParam();
    // The router name is empty by default. Without this seed, the lines that should clear it would
    // pass even if they did nothing, and an ignored line could not be told from one that emptied
    // it.
    table->setProperty("Tralvic.Network.Router.Name", "before");
    LogCapture log(Log::ERROR);
    EXPECT_EQ(table->parseProperty(QString::fromUtf8(c.line)), c.consumed);
    EXPECT_EQ(value(c.name), c.value);
    EXPECT_EQ(log.text(), "") << "no value in these lines is refused";
}

// Covers the edges of the syntax. One leading dash and blanks around name and value are dropped. A
// bare name or a trailing "=" gives "0" for a Boolean and "" for a string. Empty pieces between
// equal signs are skipped and the first piece after the name wins, so "=a=b" stores "a" and "==x"
// stores "x". Comments, blank lines, foreign options and unknown names return false.
INSTANTIATE_TEST_SUITE_P(
    Lines, CatalogueParse,
    ::testing::Values(
        CatalogueParseCase{"  -Tralvic.Log.MaxFileSize = 5  ", true, "Tralvic.Log.MaxFileSize", "5"},
        CatalogueParseCase{"Tralvic.Audio.IsEnabled", true, "Tralvic.Audio.IsEnabled", "0"},
        CatalogueParseCase{"Tralvic.Audio.IsEnabled=", true, "Tralvic.Audio.IsEnabled", "0"},
        CatalogueParseCase{"Tralvic.Network.Router.Name", true, "Tralvic.Network.Router.Name", ""},
        CatalogueParseCase{"Tralvic.Network.Router.Name=", true, "Tralvic.Network.Router.Name", ""},
        CatalogueParseCase{"Tralvic.Network.Router.Name=a=b", true, "Tralvic.Network.Router.Name", "a"},
        CatalogueParseCase{"Tralvic.Network.Router.Name==x", true, "Tralvic.Network.Router.Name", "x"},
        CatalogueParseCase{"# Tralvic.Network.Router.Name=x", false, "Tralvic.Network.Router.Name", "before"},
        CatalogueParseCase{"   ", false, "Tralvic.Network.Router.Name", "before"},
        CatalogueParseCase{"===", false, "Tralvic.Network.Router.Name", "before"},
        CatalogueParseCase{"-display", false, "Tralvic.Network.Router.Name", "before"},
        CatalogueParseCase{"--Ice.Default.Host=127.0.0.1", false, "Tralvic.Network.Router.Name", "before"},
        CatalogueParseCase{"Tralvic.Nothing=1", false, "Tralvic.Network.Router.Name", "before"}));

// The two ways in report a bad value differently: parseProperty() returns false and logs, while
// setProperty() throws InvalidDataException. In both cases the previous 1024 must survive.
TEST_F(Catalogue, refused_value_keeps_the_old_one_and_logs_one_error_line)
{
    LogCapture log(Log::ERROR);
    EXPECT_FALSE(table->parseProperty("Tralvic.Log.MaxFileSize=abc"));
    EXPECT_EQ(value("Tralvic.Log.MaxFileSize"), "1024");
    const auto lines = log.lines();
    // Has to be an ASSERT, since the checks below index the first line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" ERROR - UserProperties::parseProperty: Invalid property value!"),
              std::string::npos);
    // "Invalid property value!" is 23 characters long, so this proves that nothing follows it,
    // such as the rejected text.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 23), "Invalid property value!");

    EXPECT_THROW(table->setProperty("Tralvic.Log.MaxFileSize", "abc"), InvalidDataException);
    EXPECT_EQ(value("Tralvic.Log.MaxFileSize"), "1024");
}

// Settings are applied and taken out of the list; the rest keeps its order, so the program name
// stays first and "-display" stays next to its argument ":1".
TEST_F(Catalogue, ice_and_qt_options_stay_in_the_argument_list)
{
    const QStringList kept = table->parseCommandLineProperties(
        {"prog", "--Ice.Default.Host=127.0.0.1", "Tralvic.Audio.IsEnabled=0", "-display", ":1",
         "-Tralvic.Usb.IsEnabled=0"});
    EXPECT_EQ(kept, QStringList({"prog", "--Ice.Default.Host=127.0.0.1", "-display", ":1"}));
    EXPECT_EQ(value("Tralvic.Audio.IsEnabled"), "0");
    EXPECT_EQ(value("Tralvic.Usb.IsEnabled"), "0");
}

// Only the first "#" is replaced by the session number, and the prefix is added only when there
// was one to replace: "Hostname" comes back unchanged. The builder does not check the number, so
// -1 goes straight into the name.
TEST_F(Catalogue, per_session_names)
{
    EXPECT_EQ(table->buildPerSessionPropertyName("Session.#.Hostname", 2), "Tralvic.Session.2.Hostname");
    EXPECT_EQ(table->buildPerSessionPropertyName("Hostname", 2), "Hostname");
    EXPECT_EQ(table->buildPerSessionPropertyName("Session.#.A.#.B", 3), "Tralvic.Session.3.A.#.B");
    EXPECT_EQ(table->buildPerSessionPropertyName("Session.#.X", -1), "Tralvic.Session.-1.X");

    // Refusal of a negative session happens when the setting is added, and setProperty() creates
    // no names outside the catalogue and the session pattern. The unchanged size shows that
    // neither call left an entry behind.
    const auto size = table->size();
    EXPECT_FALSE(table->addPerSessionProperty("Session.#.Hostname", "", -1, Property::String));
    EXPECT_FALSE(table->setProperty("Tralvic.Something.Else", "1"));
    EXPECT_EQ(table->size(), size);

    EXPECT_TRUE(table->isPropertyNameValid("Tralvic.Session.7.Anything"));
    EXPECT_TRUE(table->isPropertyNameValid("Session.7.Anything"));
    EXPECT_FALSE(table->isPropertyNameValid("Tralvic.Session.x.Anything"));
}

// The command line is read before the session's own code registers its settings, so a parsed name
// creates a provisional setting without a companion, which counts as mutable. Adding it later must
// complete that same object, not replace it.
TEST_F(Catalogue, per_session_setting_from_the_command_line_is_kept_when_its_creator_adds_it)
{
    EXPECT_TRUE(table->parseProperty("Tralvic.Session.3.Hostname=h"));
    QProperty* host = get("Tralvic.Session.3.Hostname");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->getType(), Property::String);
    EXPECT_FALSE(host->isSaved());
    EXPECT_EQ(get("Tralvic.Session.3.Hostname.IsMutable"), nullptr);
    EXPECT_TRUE(table->isPropertyMutable(*host));

    EXPECT_TRUE(table->addPerSessionProperty(Receiver::Keys::SessionHostname, "", 3, Property::String));
    // Same pointer and same value: the default "" passed to the add call does not overwrite "h";
    // the call just supplies the missing companion.
    EXPECT_EQ(get("Tralvic.Session.3.Hostname"), host);
    EXPECT_EQ(host->slotGetValue(), "h");
    QProperty* companion = get("Tralvic.Session.3.Hostname.IsMutable");
    ASSERT_NE(companion, nullptr);
    EXPECT_FALSE(companion->isSaved());
}

// Whoever creates a setting fixes its type. X is first written as text and stays a String although
// the later add asks for Int, so readers need slotGetValueAsInt(); Y is first created by the add
// and becomes an Int.
TEST_F(Catalogue, restored_window_position_stays_a_text_setting_that_reads_as_a_number)
{
    EXPECT_TRUE(table->setProperty("Tralvic.Session.0.RemoteDisplayWindow.X", "120"));
    EXPECT_TRUE(table->addPerSessionProperty(Receiver::Keys::SessionWindowX, Receiver::Keys::UnsetWindowPosition, 0,
                                             Property::Int));
    QProperty* x = get("Tralvic.Session.0.RemoteDisplayWindow.X");
    EXPECT_EQ(x->getType(), Property::String);
    EXPECT_EQ(x->slotGetValueAsInt(), 120);
    EXPECT_TRUE(x->isSaved());

    EXPECT_TRUE(table->addPerSessionProperty(Receiver::Keys::SessionWindowY, Receiver::Keys::UnsetWindowPosition, 0,
                                             Property::Int));
    QProperty* y = get("Tralvic.Session.0.RemoteDisplayWindow.Y");
    EXPECT_EQ(y->getType(), Property::Int);
    EXPECT_EQ(y->slotGetValue(), "-11335577");
}

// The automation interface writes a session's settings on an Ice thread while the
// GUI thread adds that session's settings: both may find a name missing and create
// it at the same moment. The written value must land in the one setting the table
// keeps, whichever thread creates it.
TEST_F(Catalogue, a_value_written_while_another_thread_creates_the_setting_is_kept)
{
    constexpr int count = 2000;
    const auto before = table->size();
    // Both threads take up session n only when both have got there, so every
    // session's name is created by the two at once.
    std::atomic<int> arrived{0};
    // Each thread adds one arrival per session, so session n opens at 2 * (n + 1): 2 arrivals for
    // session 0, 4 for session 1. A thread that runs ahead spins until the other catches up. Both
    // loops must therefore make the same number of rounds, or one would spin forever.
    const auto meetAt = [&arrived](int n) {
        arrived.fetch_add(1);
        while (arrived.load() < 2 * (n + 1)) {
        }
    };
    const auto name = [](int n) { return "Tralvic.Session." + std::to_string(n) + ".Hostname"; };
    std::thread automation([&] {
        for (int n = 0; n < count; ++n) {
            meetAt(n);
            table->setProperty(name(n), "host");
        }
    });
    std::thread gui([&] {
        for (int n = 0; n < count; ++n) {
            meetAt(n);
            // The default is empty, so a write that was lost to this call shows up as "" instead
            // of "host".
            table->addPerSessionProperty(Receiver::Keys::SessionHostname, "", n, Property::String);
        }
    });
    // Both threads must be joined before the table is read below; they also hold references to
    // locals of this test.
    automation.join();
    gui.join();

    // Per session: the host name and its companion.
    EXPECT_EQ(table->size(), before + 2 * count);
    // Losses are summed so that a broken run reports one number instead of up to 2000 failures.
    int lost = 0;
    for (int n = 0; n < count; ++n) {
        const QProperty* host = get(name(n));
        ASSERT_NE(host, nullptr) << n;
        ASSERT_NE(get(name(n) + ".IsMutable"), nullptr) << n;
        lost += host->slotGetValue() == "host" ? 0 : 1;
    }
    EXPECT_EQ(lost, 0);
}

// The value is checked before the setting comes into being, so a refused line leaves no entry
// behind. The same name without a value is accepted and creates the setting as "0".
TEST_F(Catalogue, new_boolean_name_with_a_value_that_is_no_boolean_is_not_created)
{
    LogCapture log(Log::ERROR);
    EXPECT_FALSE(table->parseProperty("Tralvic.Session.1.IsConnectOnStartup=yes"));
    EXPECT_EQ(get("Tralvic.Session.1.IsConnectOnStartup"), nullptr);
    EXPECT_TRUE(log.contains("UserProperties::parseProperty: Invalid property value!"));
    EXPECT_TRUE(table->parseProperty("Tralvic.Session.1.IsConnectOnStartup"));
    EXPECT_EQ(value("Tralvic.Session.1.IsConnectOnStartup"), "0");
}

namespace {

// A full setting name and whether the table's name rule lets it be saved.
struct SavedCase
{
    const char* name;
    bool saved;
};

void PrintTo(const SavedCase& c, std::ostream* os)
{
    *os << '"' << c.name << '"';
}

class NeverSaved : public Catalogue, public ::testing::WithParamInterface<SavedCase>
{
};

} // namespace

// The question is answered from the name alone: the session settings asked about here were never
// created in this table.
TEST_P(NeverSaved, keeps_session_credentials_and_the_parent_process_out_of_the_archive)
{
    EXPECT_EQ(table->isSaved(GetParam().name), GetParam().saved);
}

// The rule matches whole names, so "PasswordX" or "Username.X" is saved again. The password is
// held back even without the "Tralvic." prefix, whereas "Session.1.Hostname" without it is not.
INSTANTIATE_TEST_SUITE_P(
    Names, NeverSaved,
    ::testing::Values(SavedCase{"Tralvic.Session.12.Password", false},
                      SavedCase{"Tralvic.Session.12.PasswordFormat", false},
                      SavedCase{"Tralvic.Session.0.Hostname", false},
                      SavedCase{"Tralvic.Session.0.Username", false},
                      SavedCase{"Tralvic.Session.4.IsConnectOnStartup", false},
                      SavedCase{"Tralvic.ParentProcessId", false},
                      SavedCase{"Session.1.Password", false},
                      SavedCase{"Session.1.Hostname", true},
                      SavedCase{"Tralvic.Session.1.Username.X", true},
                      SavedCase{"Tralvic.Session.12.PasswordX", true},
                      SavedCase{"Tralvic.Session.12.Password.IsMutable", true},
                      SavedCase{"Tralvic.Session.3.RemoteDisplayWindow.X", true},
                      SavedCase{"Tralvic.ParentProcessIdX", true},
                      SavedCase{"Tralvic.Audio.IsEnabled", true}));

// A companion set to "0" does not make setProperty() refuse a write; code that wants to honour the
// lock must ask isPropertyMutable() first. A setting that is itself a group's IsMutable flag gets
// no companion of its own.
TEST_F(Catalogue, companions_are_advisory)
{
    table->setProperty("Tralvic.Audio.IsEnabled.IsMutable", "0");
    EXPECT_FALSE(table->isPropertyMutable(*get("Tralvic.Audio.IsEnabled")));
    EXPECT_TRUE(table->setProperty("Tralvic.Audio.IsEnabled", "0"));
    EXPECT_EQ(value("Tralvic.Audio.IsEnabled"), "0");
    EXPECT_EQ(get("Tralvic.Audio.IsMutable.IsMutable"), nullptr);
    EXPECT_EQ(table->idWithIsMutable(*get("Tralvic.Audio.IsEnabled")),
              "Tralvic.Audio.IsEnabled.IsMutable");
}

// The two names mirror each other through posted notifications, so they disagree between a write
// and the next delivery.
TEST_F(Catalogue, deprecated_name_and_its_successor_follow_each_other)
{
    const std::string deprecated = "Tralvic.IsGlobalImageUpdateMutable";
    const std::string successor = "Tralvic.IsGlobalImageUpdateEnabled.IsMutable";
    table->setProperty(deprecated, "0");
    EXPECT_EQ(value(successor), "1") << "copied when the notification is delivered";
    deliverPosted();
    EXPECT_EQ(value(successor), "0");
    // Drains whatever the copy itself posted, so that a leftover echo cannot mix with the write in
    // the other direction.
    deliverPosted();

    table->setProperty(successor, "1");
    deliverPosted();
    EXPECT_EQ(value(deprecated), "1");
    // A further delivery after the copy back: the pair must settle at "1" and not swing back to
    // the old "0".
    deliverPosted();
    EXPECT_EQ(value(successor), "1");
}
