// The settings bound to their handlers while the director is active: the first
// fill of the control panel, each setting (and each ".IsMutable" flag) reaching
// its control-panel widget when any writer changes it, the group-flag and
// coupling rules, the unit conversions, restoring the logging defaults, and no
// binding left after deactivation.
#include "DirectorFixture.h"
#include "Error.h"

#include "AudioSession.h"
#include "FileViewer.h"
#include "JackAnswers.h"
#include "OptionsWidget.h"
#include "Singleton.h"
#include "TempDir.h"
#include "UserProperties.h"
#include "VrxMainUI.h"
#include "XvfbGuard.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

namespace DirectorTest {
namespace {


// Copies the text of the settings in the process-wide store into a map by key. Two such maps
// compare with ==, so a test can prove that a step in between changed no value and added or
// dropped no key.
std::map<std::string, std::string> snapshot()
{
    std::map<std::string, std::string> all;
    for (const auto& entry : *ZyrUtilities::Singleton<Receiver::UserProperties>::Instance())
        all[entry.first] = entry.second->valueText();
    return all;
}

// An active director with one session; the panel's record starts empty.
class SettingBinding : public DirectorFixture
{
protected:
    // Makes the director, activates it, then delivers what activation posted and only then clears
    // the panel's record. Clearing before the delivery would leave late changes of the first fill
    // in the record, and tests that expect an empty or short list would count them.
    void activate(int sessions = 1)
    {
        Receiver::UIDirector& director = makeDirector(sessions);
        director.activate();
        deliverPosted();
        panel().clearChanges();
    }
    PanelWidgets& panel() { return panelWidgets(); }
    // Writes the setting as any writer would and lets its notification through.
    void write(const std::string& key, const std::string& value)
    {
        set(key, value);
        // The handlers hear of a change through a posted notification, so without this the panel
        // would still show the old value when the caller checks it.
        deliverPosted();
    }
};

TEST_F(SettingBinding, activation_binds_every_setting_until_deactivation)
{
    REQUIRE_X_DISPLAY();
    activate();
    // This first write shows that the binding works while the director is active; without it the
    // empty record at the end would also be seen if nothing had ever been bound.
    write("ImageCodec.Quality", "41");
    EXPECT_EQ("41", panel().shown("setFixedImageQuality"));

    m_director->deactivate();
    panel().clearChanges();
    // The quality gets 43 because 41 is already stored and writing the same value might notify
    // nobody; a binding left behind would then go unseen. The keys mix plain values with group
    // flags.
    for (const char* key : {"ImageCodec.Quality", "Network.Timeout.Error", "Hotkeys.IsMutable",
                            "Clipboard.IsMutable"})
        write(key, key == std::string("ImageCodec.Quality") ? "43" : "0");
    EXPECT_TRUE(panel().changes().isEmpty()) << panel().changes().join(' ').toStdString();
}

// How a setting is given a value its widget does not show yet, so that its
// push on activation changes the widget.
enum class Differ { Bool, Flag, Number, Seconds, Index, Mode, Sequence, Level, Path };

// One row of the fill order: the name under which the panel's record lists the widget change, the
// setting that causes it, and the way to find a value the widget does not show yet.
struct OrderCase
{
    const char* operation;
    const char* key;
    Differ differ;
};

// Where each setting first reaches the panel, in the order the panel is filled:
// every setting is first given a value its widget does not show, so that each
// push changes its widget. (Browser.Name shows in no widget, and the mute
// buttons take their state without a word; the microphone and USB redirection
// are not supported here, so their controls stay as they are; the audio
// controls count only where a JACK server answers.)
TEST_F(SettingBinding, activation_fills_the_panel_in_its_order_and_writes_no_setting)
{
    REQUIRE_X_DISPLAY();
    const bool audio = TestSupport::askWhileJackAnswers(&Receiver::AudioSession::isSupported);
    Receiver::UIDirector& director = makeDirector(1);
    TestSupport::TempDir logs;
    // The order of the rows is what the test asserts, so a row may be moved only together with the
    // fill order of the panel. A group's flag, such as Network.Timeout.IsMutable, stands before
    // the values of that group.
    const OrderCase order[] = {
        {"alwaysPromptCredentials", "IsAlwaysPromptCredentialsEnabled", Differ::Bool},
        {"setGlobalImageUpdates", "IsGlobalImageUpdateEnabled", Differ::Bool},
        {"setMatchReceiverResolution", "IsMatchReceiverResolutionEnabled", Differ::Bool},
        {"setMatchPhysicalDisplays", "IsMatchReceiverPhysicalDisplaysEnabled", Differ::Bool},
        {"setAutoShowToolbar", "IsAutoMenubarEnabled", Differ::Bool},
        {"enableExperienceControls", "Experience.IsMutable", Differ::Flag},
        {"setFixedImageQuality", "ImageCodec.Quality", Differ::Number},
        {"setBoost", "ImageCodec.IsBoostEnabled", Differ::Bool},
        {"setExperienceMinimumImageQuailty", "Experience.MinImageQuality", Differ::Number},
        {"setExperienceMinimumUpdateRate", "Experience.MinUpdateRate", Differ::Number},
        {"setExperienceMode", "Experience.Mode", Differ::Mode},
        {"enableAudioControls", "Audio.IsMutable", Differ::Flag},
        {"setStereo", "Audio.IsInStereo", Differ::Bool},
        {"setAudioFollowsFocus", "Audio.IsFollowsFocusEnabled", Differ::Bool},
        {"setAudioQuality", "Audio.Quality", Differ::Index},
        {"enableNetworkTimeout", "Network.Timeout.IsMutable", Differ::Flag},
        {"setNetworkErrorTimeout", "Network.Timeout.Error", Differ::Seconds},
        {"setNetworkWarningTimeout", "Network.Timeout.Warning", Differ::Seconds},
        {"setNetworkDialogTimeout", "Network.Timeout.Dialog", Differ::Seconds},
        {"enableHotkeysControls", "Hotkeys.IsMutable", Differ::Flag},
        {"setHotkeysSendCtrlAltEndAsCtrlAltDelete", "Hotkeys.IsSendCtrlAltEndAsCtrlAltDeleteEnabled", Differ::Bool},
        {"setHotkeysSendFirstKey", "Hotkeys.IsSendFirstKeyInSequenceEnabled", Differ::Bool},
        {"setHotkeysKeyRepeat", "Hotkeys.IsKeyRepeatEnabled", Differ::Bool},
        {"setHotkeysSetupModeSequence", "Hotkeys.SetupModeSequence", Differ::Sequence},
        {"enableClipboardControls", "Clipboard.IsMutable", Differ::Flag},
        {"setClipboardIsEnabled", "Clipboard.IsEnabled", Differ::Bool},
        {"enableLoggingControls", "Log.IsMutable", Differ::Flag},
        {"setFileLogging", "Log.IsFileLoggerEnabled", Differ::Bool},
        {"setLogFilename", "Log.Filename", Differ::Path},
        {"setMaxLogFileSize", "Log.MaxFileSize", Differ::Number},
        {"setLogLevel", "Log.Level", Differ::Level},
        {"enableStatsControls", "Stats.IsMutable", Differ::Flag},
        {"setColorizer", "Stats.IsColorizerEnabled", Differ::Bool},
    };
    const auto isAudio = [](const OrderCase& c) { return std::string(c.key).rfind("Audio.", 0) == 0; };
    for (const OrderCase& c : order) {
        if (isAudio(c) && !audio)
            continue;
        // The new value is derived from what the widget shows now, not from the stored setting,
        // because a push that leaves the widget as it is makes no entry in the record.
        const QString shown = panel().shown(c.operation);
        const int number = shown.toInt();
        // One away from the shown number: 70 gives 69, while 1 gives 2 and 0 gives 1. Stepping up
        // from 0 and 1 keeps the new value from being zero or negative.
        const int other = number >= 2 ? number - 1 : number + 1;
        std::string value;
        switch (c.differ) {
        case Differ::Bool: value = shown == "true" ? "0" : "1"; break;
        case Differ::Flag: value = shown == "true" ? "0" : "1"; break;
        case Differ::Number: value = std::to_string(other); break;
        // The widget counts in seconds and the setting in milliseconds: a box that shows 30 leads
        // to 29 and is stored as 29000, a whole second away, so that dropping the remainder cannot
        // hide the change.
        case Differ::Seconds: value = std::to_string(other * 1000); break;
        case Differ::Index: value = std::to_string((number + 1) % 3); break;
        case Differ::Mode: value = shown == "FixedImageQuality" ? "AdjustImageQuality" : "FixedImageQuality"; break;
        case Differ::Sequence:
            value = shown.startsWith("LAlt") ? "LCtrl Down, Space Down, Space Up" : "LAlt Down, Space Down, Space Up";
            break;
        case Differ::Level: value = shown == "WARN" ? "ERROR" : "WARN"; break;
        case Differ::Path: value = logs.file("other.log"); break;
        }
        set(c.key, value);
    }
    // The minimum never exceeds the quality: both below what the widgets show.
    set("Experience.MinImageQuality", std::to_string(std::min(setting("Experience.MinImageQuality").slotGetValueAsInt(),
                                                              setting("ImageCodec.Quality").slotGetValueAsInt())));
    // Taken after the last write above and before activation, so a difference can come only from
    // the activation. The whole store is compared, including settings that have no row in the
    // table.
    const std::map<std::string, std::string> before = snapshot();
    panel().clearChanges(); // what the session's activation applied
    // Nothing posted is delivered between this call and the checks, so the panel has to be filled
    // within the call itself.
    director.activate();
    EXPECT_EQ(snapshot(), before);

    const QStringList& changes = panel().changes();
    // firstChange gives -1 for an operation that is not in the record. Starting at -1 with a
    // strict comparison means that a missing first row fails as well, instead of passing as equal.
    int previous = -1;
    const char* previousOperation = "the start";
    for (const OrderCase& c : order) {
        if (isAudio(c) && !audio)
            continue;
        const int at = panel().firstChange(c.operation);
        EXPECT_GT(at, previous) << c.operation << " after " << previousOperation << " in\n"
                                << changes.join('\n').toStdString();
        previous = at;
        previousOperation = c.operation;
    }
    // The layout box's flag before its value, where the flag's push changed it.
    const int layoutFlag = panel().firstChange("enableMatchPhysicalDisplays");
    if (layoutFlag >= 0) {
        EXPECT_LT(layoutFlag, panel().firstChange("setMatchPhysicalDisplays")) << changes.join(' ').toStdString();
    }
}

struct PanelCase
{
    const char* key;
    const char* value;
    const char* operation;
    const char* shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PanelCase. Without it a failing case would be printed as raw bytes instead of key and value.
void PrintTo(const PanelCase& c, std::ostream* os)
{
    *os << c.key << "=" << c.value;
}

class PanelShowsSetting : public SettingBinding, public ::testing::WithParamInterface<PanelCase>
{
};

// The value each writer sets reaches its widget in the widget's unit.
TEST_P(PanelShowsSetting, in_its_widget)
{
    REQUIRE_X_DISPLAY();
    const PanelCase& c = GetParam();
    activate();
    write(c.key, c.value);
    EXPECT_EQ(c.shown, panel().shown(c.operation).toStdString())
        << panel().changes().join(' ').toStdString();
}

// The time-out rows pin the conversion: 2500 ms shows as 2 and 7999 ms as 7, so the rest below a
// whole second is dropped and not rounded. Quality, update rate and log size are shown in the unit
// they are stored in.
INSTANTIATE_TEST_SUITE_P(
    Settings, PanelShowsSetting,
    ::testing::Values(
        PanelCase{"IsAlwaysPromptCredentialsEnabled", "1", "alwaysPromptCredentials", "true"},
        PanelCase{"IsGlobalImageUpdateEnabled", "1", "setGlobalImageUpdates", "true"},
        PanelCase{"IsMatchReceiverResolutionEnabled", "1", "setMatchReceiverResolution", "true"},
        PanelCase{"IsMatchReceiverPhysicalDisplaysEnabled", "1", "setMatchPhysicalDisplays",
                  "true"},
        PanelCase{"IsAutoMenubarEnabled", "1", "setAutoShowToolbar", "true"},
        PanelCase{"ImageCodec.Quality", "40", "setFixedImageQuality", "40"},
        PanelCase{"ImageCodec.IsBoostEnabled", "0", "setBoost", "false"},
        PanelCase{"Experience.Mode", "AdjustImageQuality", "setExperienceMode",
                  "AdjustImageQuality"},
        PanelCase{"Experience.MinImageQuality", "33", "setExperienceMinimumImageQuailty", "33"},
        PanelCase{"Experience.MinUpdateRate", "12", "setExperienceMinimumUpdateRate", "12"},
        PanelCase{"Network.Timeout.Error", "2500", "setNetworkErrorTimeout", "2"},
        PanelCase{"Network.Timeout.Warning", "45000", "setNetworkWarningTimeout", "45"},
        PanelCase{"Network.Timeout.Dialog", "7999", "setNetworkDialogTimeout", "7"},
        PanelCase{"Hotkeys.IsKeyRepeatEnabled", "1", "setHotkeysKeyRepeat", "true"},
        PanelCase{"Hotkeys.IsSendFirstKeyInSequenceEnabled", "1", "setHotkeysSendFirstKey", "true"},
        PanelCase{"Hotkeys.IsSendCtrlAltEndAsCtrlAltDeleteEnabled", "0",
                  "setHotkeysSendCtrlAltEndAsCtrlAltDelete", "false"},
        PanelCase{"Hotkeys.SetupModeSequence", "Ctrl Down, Space Down, Space Up",
                  "setHotkeysSetupModeSequence", "Ctrl Down, Space Down, Space Up"},
        PanelCase{"Clipboard.IsEnabled", "0", "setClipboardIsEnabled", "false"},
        PanelCase{"Log.IsFileLoggerEnabled", "0", "setFileLogging", "false"},
        PanelCase{"Log.MaxFileSize", "2048", "setMaxLogFileSize", "2048"},
        PanelCase{"Log.Level", "WARN", "setLogLevel", "WARN"},
        PanelCase{"Stats.IsColorizerEnabled", "1", "setColorizer", "true"},
        // The microphone is never supported here: muted, whatever the setting.
        PanelCase{"Mic.IsEnabled", "1", "muteMicrophone", "true"}));

struct FlagCase
{
    const char* flag;
    const char* operation;
};

void PrintTo(const FlagCase& c, std::ostream* os)
{
    *os << c.flag;
}

class PanelFollowsFlag : public SettingBinding, public ::testing::WithParamInterface<FlagCase>
{
};

// Each flag, group or own, enables and disables its widgets at once.
TEST_P(PanelFollowsFlag, at_once)
{
    REQUIRE_X_DISPLAY();
    const FlagCase& c = GetParam();
    activate();
    // Starting from the opposite of the current value makes both writes real changes: a flag that
    // is true gets 0 and then 1. The second write also puts back the value found at the start.
    const bool was = setting(c.flag).slotGetValueAsBool();
    for (bool flag : {!was, was}) {
        panel().clearChanges();
        write(c.flag, flag ? "1" : "0");
        EXPECT_EQ(flag ? "true" : "false", panel().shown(c.operation).toStdString())
            << panel().changes().join(' ').toStdString();
    }
}

// An item's flag shows an effect only while its group's flag is true, so the item rows rely on the
// groups being unlocked after activation. ImageCodec.IsMutable has two rows because it governs
// both the quality and the boost control.
INSTANTIATE_TEST_SUITE_P(
    Flags, PanelFollowsFlag,
    ::testing::Values(
        FlagCase{"IsAlwaysPromptCredentialsEnabled.IsMutable", "enableAlwaysPromptCredentials"},
        FlagCase{"IsGlobalImageUpdateEnabled.IsMutable", "enableGlobalImageUpdates"},
        FlagCase{"IsMatchReceiverResolutionEnabled.IsMutable", "enableMatchReceiverResolution"},
        FlagCase{"IsAutoMenubarEnabled.IsMutable", "enableAutoShowToolbar"},
        FlagCase{"ImageCodec.IsMutable", "enableFixedImageQuality"},
        FlagCase{"ImageCodec.IsMutable", "enableBoost"},
        FlagCase{"ImageCodec.Quality.IsMutable", "enableFixedImageQuality"},
        FlagCase{"ImageCodec.IsBoostEnabled.IsMutable", "enableBoost"},
        // No session is connected: it counts as lossy.
        FlagCase{"Experience.IsMutable", "enableExperienceControls"},
        FlagCase{"Experience.Mode.IsMutable", "enableExperienceModeControls"},
        FlagCase{"Network.Timeout.IsMutable", "enableNetworkTimeout"},
        FlagCase{"Network.Timeout.Error.IsMutable", "enableNetworkErrorTimeout"},
        FlagCase{"Network.Timeout.Dialog.IsMutable", "enableNetworkDialogTimeout"},
        FlagCase{"Hotkeys.IsMutable", "enableHotkeysControls"},
        FlagCase{"Hotkeys.IsKeyRepeatEnabled.IsMutable", "enableHotkeysKeyRepeat"},
        FlagCase{"Hotkeys.SetupModeSequence.IsMutable", "enableHotkeysSetupModeSequence"},
        FlagCase{"Clipboard.IsMutable", "enableClipboardControls"},
        FlagCase{"Clipboard.IsEnabled.IsMutable", "enableClipboardIsEnabled"},
        FlagCase{"Log.IsMutable", "enableLoggingControls"},
        FlagCase{"Log.Level.IsMutable", "enableLogLevel"},
        FlagCase{"Log.Filename.IsMutable", "enableLogFilename"},
        FlagCase{"Stats.IsMutable", "enableStatsControls"}));

// The colorizer's own flag: a box that may not be changed is not offered at
// all; allowed again, it is enabled but stays hidden.
TEST_F(SettingBinding, a_locked_colorizer_box_is_hidden_for_good)
{
    REQUIRE_X_DISPLAY();
    activate();
    write("Stats.IsColorizerEnabled.IsMutable", "0");
    EXPECT_EQ("false", panel().shown("enableColorizer").toStdString());
    write("Stats.IsColorizerEnabled.IsMutable", "1");
    EXPECT_EQ("false", panel().shown("enableColorizer").toStdString());
    // isEnabledTo asks whether the box would be enabled if the Stats page were, so the box's own
    // state is tested even when the page or the panel around it is disabled.
    EXPECT_TRUE(controlPanel().options().ColorizerCB->isEnabledTo(controlPanel().options().StatsPage));
}

TEST_F(SettingBinding, an_item_flag_changes_nothing_while_its_group_is_locked)
{
    REQUIRE_X_DISPLAY();
    activate();
    const struct
    {
        const char* group;
        const char* item;
        const char* operation;
    } groups[] = {
        {"Hotkeys.IsMutable", "Hotkeys.IsKeyRepeatEnabled.IsMutable", "enableHotkeysKeyRepeat"},
        {"Log.IsMutable", "Log.MaxFileSize.IsMutable", "enableMaxLogFileSize"},
        {"Stats.IsMutable", "Stats.IsColorizerEnabled.IsMutable", "enableColorizer"},
        {"Clipboard.IsMutable", "Clipboard.IsEnabled.IsMutable", "enableClipboardIsEnabled"},
        {"ImageCodec.IsMutable", "ImageCodec.Quality.IsMutable", "enableFixedImageQuality"}};
    for (const auto& g : groups) {
        // Locking the group may itself disable the item's widget. That notification is delivered
        // here and then cleared from the record, so the search below finds only what the item's
        // flag did.
        write(g.group, "0");
        panel().clearChanges();
        // Writing 0 and then 1 makes at least one real change whatever the flag was before, so the
        // absence of an entry is not due to a write that changed nothing.
        write(g.item, "0");
        write(g.item, "1");
        EXPECT_EQ(-1, panel().firstChange(g.operation))
            << g.item << ": " << panel().changes().join(' ').toStdString();
    }
}

TEST_F(SettingBinding, the_layout_box_is_enabled_only_while_resolution_matching_is_on)
{
    REQUIRE_X_DISPLAY();
    activate();
    write("IsMatchReceiverResolutionEnabled", "1");
    EXPECT_EQ("true", panel().shown("enableMatchPhysicalDisplays"));
    // The box needs both conditions: matching on and its own flag true. Turning matching off is
    // enough to disable it, and the steps below show that clearing the flag alone is enough too.
    write("IsMatchReceiverResolutionEnabled", "0");
    EXPECT_EQ("false", panel().shown("enableMatchPhysicalDisplays"))
        << "even with its own flag true";
    write("IsMatchReceiverPhysicalDisplaysEnabled.IsMutable", "0");
    write("IsMatchReceiverResolutionEnabled", "1");
    EXPECT_EQ("false", panel().shown("enableMatchPhysicalDisplays")) << "its own flag is false";
    write("IsMatchReceiverPhysicalDisplaysEnabled.IsMutable", "1");
    EXPECT_EQ("true", panel().shown("enableMatchPhysicalDisplays"));
}

TEST_F(SettingBinding, a_time_out_entered_in_seconds_is_stored_in_milliseconds)
{
    REQUIRE_X_DISPLAY();
    activate();
    write("Network.Timeout.Error", "31999");
    EXPECT_EQ("31", panel().shown("setNetworkErrorTimeout"));
    // Calls the slot with 45, as the box gives it in seconds; the handler multiplies by 1000 and
    // stores 45000 at once. The widget is checked after delivery because it is updated by the
    // notification, as for any other writer.
    m_director->getNetworkTimeoutErrorHandler()->slotUiHandler(45);
    EXPECT_EQ(45000, setting("Network.Timeout.Error").slotGetValueAsInt());
    deliverPosted();
    EXPECT_EQ("45", panel().shown("setNetworkErrorTimeout"));
}

TEST_F(SettingBinding, restoring_the_logging_defaults_writes_them_and_the_panel_follows)
{
    REQUIRE_X_DISPLAY();
    activate();
    write("Log.Level", "DEBUG");
    write("Log.MaxFileSize", "77");
    write("Log.IsFileLoggerEnabled", "0");
    panel().clearChanges();
    // The Logging tab's restore button, as the panel connects it, in its order.
    m_director->getLogIsFileLoggerEnabledHandler()->slotDefaultUiHandler();
    m_director->getLogFilenameHandler()->slotDefaultUiHandler();
    m_director->getLogMaxFileSizeHandler()->slotDefaultUiHandler();
    m_director->getLogLevelHandler()->slotDefaultUiHandler();
    EXPECT_EQ("INFO", setting("Log.Level").slotGetValue());
    EXPECT_EQ(1024, setting("Log.MaxFileSize").slotGetValueAsInt());
    EXPECT_TRUE(setting("Log.IsFileLoggerEnabled").slotGetValueAsBool());
    // The slots write to the store alone: the values above are already the defaults while the
    // panel has not changed. The loop from widget to store and back closes with the next delivery.
    EXPECT_TRUE(panel().changes().isEmpty()) << "the widgets follow the notifications";
    deliverPosted();
    EXPECT_EQ("INFO", panel().shown("setLogLevel"));
    EXPECT_EQ("1024", panel().shown("setMaxLogFileSize"));
    EXPECT_EQ("true", panel().shown("setFileLogging"));
}

// The browsers on PATH are the test's: "mybrowser", and "firefox" (the default)
// when the test puts it there.
class BrowserCheck : public SettingBinding
{
protected:
    // The order matters: PATH and the working directory must be in place before activate makes the
    // panel, since both decide which browser and which guide Help uses.
    void SetUp() override
    {
        // Saved before anything can skip or fail, because GoogleTest runs TearDown in those cases
        // as well and TearDown restores PATH from this copy. The result of getenv is copied since
        // a later setenv may invalidate it.
        const char* path = std::getenv("PATH");
        m_savedPath = path ? path : "";
        // A default browser in the fixed places would answer for the missing ones.
        if (ZyrUtilities::HtmlViewer().getDefaultViewer().startsWith('/'))
            GTEST_SKIP() << "a default browser is installed in a fixed place";
        // Each browser, when Help starts it, says who it is.
        for (const char* name : {"mybrowser", "firefox"}) {
            // For firefox the script is a shell line that writes the word firefox to the record
            // file. It ignores its arguments, so the guide's location plays no part in the answer.
            const std::string file =
                m_bin.write(name, std::string("#!/bin/sh\necho ") + name + " > '" + m_started + "'\n");
            chmod(file.c_str(), 0700);
        }
        // PATH is replaced, not extended, so that browsers of the machine cannot be found through
        // it. The scripts still run, as they name /bin/sh in full and echo is built into the
        // shell.
        setenv("PATH", m_bin.path().c_str(), 1);
        // The panel's help is the user guide of the working directory it is made in.
        const std::string guide = m_work.path() + "/doc/html/en_ww";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(guide)));
        std::ofstream(guide + "/userguide.html") << "<html></html>\n";
        m_savedDirectory = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(m_work.path())));
        activate();
    }
    // Runs before the members are destroyed, so the process has left the temporary working
    // directory before its TempDir goes.
    void TearDown() override
    {
        setenv("PATH", m_savedPath.c_str(), 1);
        if (!m_savedDirectory.isEmpty())
            QDir::setCurrent(m_savedDirectory);
    }
    void removeDefault() { std::remove(m_bin.file("firefox").c_str()); }
    // The browser the panel's Help starts (on the user guide of the working
    // directory the panel was made in), as it says.
    std::string browserOfHelp()
    {
        std::remove(m_started.c_str());
        controlPanel().helpPB->click();
        std::string name;
        EXPECT_TRUE(pumpUntil([&] {
            // The shell creates the file before echo fills it, so an open file or an empty line is
            // not yet an answer. The lambda opens the file anew on every try until a name can be
            // read.
            std::ifstream in(m_started);
            return static_cast<bool>(std::getline(in, name)) && !name.empty();
        }));
        return name;
    }

    TestSupport::TempDir m_bin;
    TestSupport::TempDir m_work;
    QString m_savedDirectory;
    TestSupport::TempDir m_record;
    const std::string m_started = m_record.file("started");
    std::string m_savedPath;
};

TEST_F(BrowserCheck, a_browser_found_is_used_without_a_word)
{
    REQUIRE_X_DISPLAY();
    TestSupport::LogCapture log(4);
    CatalogueBoxes boxes;
    write("Browser.Name", "mybrowser");
    EXPECT_FALSE(log.contains("ERROR")) << log.text();
    EXPECT_EQ("mybrowser", browserOfHelp());
    boxes.settle();
    EXPECT_EQ(boxes.ids(), std::vector<int>{});
    // A name not found falls back to the default browser the viewer finds.
    write("Browser.Name", "no-such-browser");
    // mybrowser is still on PATH here, yet the answer is firefox: the fallback is the default
    // browser, not the last name that worked.
    EXPECT_EQ("firefox", browserOfHelp());
    EXPECT_EQ("no-such-browser", setting("Browser.Name").slotGetValue());
}

TEST_F(BrowserCheck, no_browser_at_all_is_reported_twice_and_an_empty_name_not_at_all)
{
    REQUIRE_X_DISPLAY();
    // The default has to be gone before the write, because the handler looks for a browser when
    // the notification arrives.
    removeDefault();
    TestSupport::LogCapture log(4);
    CatalogueBoxes boxes;
    write("Browser.Name", "no-such-browser");
    const std::string text = log.text();
    EXPECT_NE(std::string::npos, text.find("ERROR - BrowserNameHandler::udpateUi: invalid browser "
                                           "filename specified: no-such-browser"))
        << text;
    EXPECT_NE(std::string::npos, text.find("ERROR -     using default browser: unknown")) << text;
    EXPECT_NE(std::string::npos, text.find("ERROR -     unable to determine suitable help viewer"))
        << text;
    // Shown in the order raised.
    EXPECT_TRUE(pumpUntil([&] { return boxes.ids().size() >= 2; }));
    EXPECT_EQ(boxes.ids(), (std::vector<int>{Receiver::Error::InvalidBrowser, Receiver::Error::BrowserNotFound}));
    EXPECT_EQ("no-such-browser", setting("Browser.Name").slotGetValue());

    TestSupport::LogCapture quiet(4);
    write("Browser.Name", "");
    EXPECT_FALSE(quiet.contains("ERROR")) << quiet.text();
    boxes.settle();
    // The two boxes from before are still in the list, so an unchanged count of two means the
    // empty name raised none.
    EXPECT_EQ(boxes.ids().size(), 2u) << "no further message";
}

} // namespace
} // namespace DirectorTest
