// The control panel as the user meets it, with the real UI director behind it:
// connecting to a typed host (Return or Connect) until the session window shows
// the sender, the recent senders, the option tabs filled from the settings and
// following them, widgets writing settings that reach a live session, locked
// settings disabling their widgets, the status line moving with the options, the
// close question, help, about and the log file (viewer and Clear Log), the
// statistics, the directory modes' host box and Setup Mode.
#include "DirectorFixture.h"

#include "AboutDialogManager.h"
#include "AudioSession.h"
#include "DisplayView.h"
#include "DisplayViewMenubar.h"
#include "DisplayViewWindow.h"
#include "Directory.h"
#include "Error.h"
#include "Globals.h"
#include "IReceiverSession.h"
#include "JackAnswers.h"
#include "LogfileViewer.h"
#include "OptionsWidget.h"
#include "QuasiLineEdit.h"
#include "RecordingSession.h"
#include "SimpleButton.h"
#include "StatusWidget.h"
#include "TempDir.h"
#include "ViewFixture.h"
#include "XvfbGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

namespace DirectorTest {
namespace {

using Receiver::Globals;
using Receiver::IReceiverSession;
using Receiver::VrxMainUI;

QStringList items(const QComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

std::string fileText(const std::string& path)
{
    return TestSupport::readFile(path);
}

// Base of the panel tests. A test uses set() for what must hold before the panel is filled, makes
// the panel with plainPanel(), and from then on changes settings with write(), which also delivers
// the posted events, so that what a change has queued is done before the test looks.
class ControlPanel : public DirectorFixture
{
protected:
    // A plain-mode director with one session, active: the panel shows the settings.
    VrxMainUI& plainPanel()
    {
        makeDirector(1, Mode::Plain).activate();
        deliverPosted();
        return controlPanel();
    }
    Ui_OptionsWidget& tabs() { return controlPanel().options(); }
    void write(const std::string& key, const std::string& value)
    {
        set(key, value);
        deliverPosted();
    }
    // Takes sessions with the given connected states into a director of none.
    void addSessions(const std::vector<bool>& connected)
    {
        // Sessions are numbered from 0 in the order of the vector. The connected state is set
        // before the director takes the session, so it finds the final state there.
        int number = 0;
        for (bool on : connected) {
            m_sessions.push_back(new RecordingSession(number++));
            m_sessions.back()->connected = on;
            m_director->activateSession(*m_sessions.back());
        }
    }
    void TearDown() override
    {
        // The director stops connected sessions when it goes; these never were.
        for (RecordingSession* session : m_sessions)
            session->connected = false;
    }

    std::vector<RecordingSession*> m_sessions; // owned by the director
};

// ---- connecting the user's way ----

class ConnectByTyping : public ControlPanel, public ::testing::WithParamInterface<bool>
{
};

// Runs twice, with the parameter choosing the Return key or the Connect button; the rest is
// shared, so both ways must end in the same state. The path goes from the typed host through the
// session to painted pixels, then to the stored host and status texts, and back through
// Disconnect.
TEST_P(ConnectByTyping, shows_the_sender_in_the_session_window_and_keeps_the_host)
{
    // The skip returns from the function it stands in, so the macro has to be in the test's own
    // body, ahead of making the panel.
    REQUIRE_X_DISPLAY();
    const bool pressReturn = GetParam();
    TestPeer::SenderScript script;
    // The frame size is used again below: the sampled points lie inside 160 x 120, and the window
    // must take exactly that size.
    script.width = 160;
    script.height = 120;
    TestPeer::TestSender& sender = startSender(script);
    const std::string host = hostOf(sender);
    VrxMainUI& panel = plainPanel();
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    QTest::keyClicks(panel.inputComboBox->lineEdit(), QString::fromStdString(host));
    if (pressReturn)
        QTest::keyClick(panel.inputComboBox->lineEdit(), Qt::Key_Return);
    else
        QTest::mouseClick(panel.connectPB, Qt::LeftButton);

    IReceiverSession& session = *m_director->getSessions()[0];
    // Both flags are asked, so the wait goes on while the session is connected but still
    // connecting. A time-out prints the log with the failure.
    ASSERT_TRUE(pumpUntil([&] { return session.isConnected() && !session.isConnecting(); })) << m_log.text();
    Receiver::DisplayViewWindow& window = *m_director->getDisplayViewWindow(session.getId());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ViewTest::keepContents(window.winId());
    Receiver::DisplayView& view = *window.getDisplayView();
    Receiver::DisplayModel& model = *session.getDisplayModel();
    sender.pushPatternFrame();
    // A point near the top left corner, one at the centre and one near the bottom right, so that a
    // frame painted in part or out of place shows. Window and model are read again at each poll,
    // because the frame arrives and is painted in its own time.
    for (const QPoint& p : {QPoint(2, 2), QPoint(80, 60), QPoint(150, 110)}) {
        EXPECT_TRUE(pumpUntil([&] { return ViewTest::windowPixel(view.winId(), p.x(), p.y()) ==
                                           ViewTest::framePixel(model, p.x(), p.y()); }))
            << p.x() << "," << p.y();
    }
    EXPECT_EQ(window.size(), QSize(160, 120));

    EXPECT_EQ(setting("RecentSenders").slotGetValue(), host);
    EXPECT_EQ(items(*panel.inputComboBox), QStringList{QString::fromStdString(host)});
    // The last text is waited for first; the one about connecting came before it and needs no wait
    // of its own.
    ASSERT_TRUE(pumpUntil([&] { return has(statusTexts(), "Connected "); }));
    EXPECT_TRUE(has(statusTexts(), "Connecting to " + host));
    EXPECT_TRUE(panel.disconnectPB->isEnabled());
    EXPECT_FALSE(panel.connectPB->isEnabled());
    EXPECT_FALSE(busyShown(panel));
    EXPECT_FALSE(tabs().timeoutGroupBox->isEnabled()) << "time-outs are fixed while connected";

    // Disconnecting may end later than the click, so the button and the time-out group are polled.
    // The group was off during the connection and must come back.
    QTest::mouseClick(panel.disconnectPB, Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return !session.isConnected() && panel.connectPB->isEnabled(); }));
    EXPECT_TRUE(pumpUntil([&] { return tabs().timeoutGroupBox->isEnabled(); }));
}

INSTANTIATE_TEST_SUITE_P(ReturnOrConnect, ConnectByTyping, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "return_key" : "connect_button");
                         });

TEST_F(ControlPanel, keeps_recent_senders_newest_first_within_the_limit)
{
    REQUIRE_X_DISPLAY();
    set("MaxSenderListSize", "3");
    set("RecentSenders", "a b c d");
    VrxMainUI& panel = plainPanel();
    EXPECT_EQ(items(*panel.inputComboBox), (QStringList{"a", "b", "c"}));

    // Calls the panel's two connection steps directly, so no sender is needed, and returns the
    // list as the setting then holds it.
    const auto connect = [&](const std::string& host) {
        panel.beginConnect(host);
        panel.connected();
        return setting("RecentSenders").slotGetValue();
    };
    // With a limit of 3, c moves from third place to the front instead of being added twice,
    // giving c a b. Then e pushes b out, giving e c a, and E counts as a new host and pushes a
    // out, giving E e c.
    EXPECT_EQ(connect("c"), "c a b");
    EXPECT_EQ(items(*panel.inputComboBox), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(connect("e"), "e c a");
    EXPECT_EQ(connect("E"), "E e c") << "letter case tells hosts apart";

    // From the first connect on, the box follows both settings.
    write("RecentSenders", "x y z w");
    EXPECT_EQ(items(*panel.inputComboBox), (QStringList{"x", "y", "z"}));
    // A limit above the one the box was made with holds as many.
    write("MaxSenderListSize", "4");
    // The setting still held w while the limit was 3, so raising the limit brings it back without
    // another write of the list.
    EXPECT_EQ(items(*panel.inputComboBox), (QStringList{"x", "y", "z", "w"}));
    write("MaxSenderListSize", "2");
    EXPECT_EQ(items(*panel.inputComboBox), (QStringList{"x", "y"}));

    // With 0 the setting and the box part: the setting still takes h, the box has no entries.
    write("MaxSenderListSize", "0");
    EXPECT_EQ(connect("h"), "h") << "the host just connected is always kept";
    EXPECT_EQ(panel.inputComboBox->count(), 0);
}

// ---- option tabs and settings ----

struct TabCase
{
    const char* key;
    const char* before; // set before the panel is filled
    const char* after;  // written while it is bound
    // A function of the widgets and not a widget, since the cases are built before a panel exists.
    // It returns text, so that one case can compare several widgets at once.
    std::function<std::string(Ui_OptionsWidget&)> shown;
    const char* shownBefore;
    const char* shownAfter;
};

void PrintTo(const TabCase& c, std::ostream* os)
{
    *os << c.key;
}

class TabShowsSetting : public ControlPanel, public ::testing::WithParamInterface<TabCase>
{
};

// The first fill shows the setting's value; a write from anywhere moves the widget.
TEST_P(TabShowsSetting, at_activation_and_after_any_write)
{
    REQUIRE_X_DISPLAY();
    const TabCase& c = GetParam();
    set(c.key, c.before);
    plainPanel();
    EXPECT_EQ(c.shown(tabs()), c.shownBefore);
    write(c.key, c.after);
    EXPECT_EQ(c.shown(tabs()), c.shownAfter);
}

std::string checked(const QAbstractButton* button)
{
    return button->isChecked() ? "on" : "off";
}

// The two values of a case show differently, so a widget that stays as it was fails the second
// check. The time-out is stored in milliseconds and shown in whole seconds, with the rest cut off:
// 45000 shows as 45 and 2999 as 2, not 3.
INSTANTIATE_TEST_SUITE_P(
    Tabs, TabShowsSetting,
    ::testing::Values(
        TabCase{"IsAlwaysPromptCredentialsEnabled", "1", "0",
                [](Ui_OptionsWidget& o) { return checked(o.credentialsCheckBox); }, "on", "off"},
        TabCase{"IsAutoMenubarEnabled", "1", "0", [](Ui_OptionsWidget& o) { return checked(o.AutoShowToolbarCB); },
                "on", "off"},
        TabCase{"ImageCodec.Quality", "80", "35",
                [](Ui_OptionsWidget& o) {
                    // Slider and number label are read together, so 80 80 fails when one of them
                    // lags.
                    return std::to_string(o.FixedQualitySlider->value()) + " " +
                           o.CurrentFixedQualityTextLabel->text().toStdString();
                },
                "80 80", "35 35"},
        TabCase{"Experience.Mode", "AdjustImageQuality", "FixedImageQuality",
                [](Ui_OptionsWidget& o) {
                    return checked(o.FixedImageQualityRadioButton) + " " + checked(o.AdjustImageQualityRadioButton);
                },
                "off on", "on off"},
        TabCase{"Experience.MinUpdateRate", "12", "25",
                [](Ui_OptionsWidget& o) { return std::to_string(o.RminSpinBox->value()); }, "12", "25"},
        TabCase{"Network.Timeout.Error", "45000", "2999",
                [](Ui_OptionsWidget& o) { return std::to_string(o.generalTimeoutSpinBox->value()); }, "45", "2"},
        TabCase{"Hotkeys.SetupModeSequence", "Ctrl Down, Space Down, Space Up", "Alt Down, Space Down",
                [](Ui_OptionsWidget& o) { return o.quasiMoveLE->text().toStdString(); },
                "Ctrl Down, Space Down, Space Up", "Alt Down, Space Down"},
        TabCase{"Hotkeys.IsSendFirstKeyInSequenceEnabled", "1", "0",
                [](Ui_OptionsWidget& o) { return checked(o.sendFirstKeyCheckBox); }, "on", "off"},
        TabCase{"Clipboard.IsEnabled", "0", "1", [](Ui_OptionsWidget& o) { return checked(o.clipboardCB); }, "off",
                "on"},
        TabCase{"Log.MaxFileSize", "2048", "300",
                [](Ui_OptionsWidget& o) { return o.logfileSizeSB->text().toStdString(); }, "2048 KB", "300 KB"},
        TabCase{"Log.Level", "ERROR", "WARN",
                [](Ui_OptionsWidget& o) { return o.logLevelCB->currentText().toStdString(); }, "ERROR", "WARN"},
        TabCase{"Stats.IsColorizerEnabled", "1", "0", [](Ui_OptionsWidget& o) { return checked(o.ColorizerCB); },
                "on", "off"}));

struct LockCase
{
    const char* flag;
    // Looked up from the panel's form when the test runs, as the widgets do not exist when the
    // cases are built.
    std::function<std::vector<QWidget*>(Ui_OptionsWidget&)> widgets;
};

void PrintTo(const LockCase& c, std::ostream* os)
{
    *os << c.flag;
}

class LockedSetting : public ControlPanel, public ::testing::WithParamInterface<LockCase>
{
};

// A setting (or group) that may not be changed disables its widgets from the
// first fill on, and unlocking enables them again.
TEST_P(LockedSetting, disables_its_widgets)
{
    REQUIRE_X_DISPLAY();
    set(GetParam().flag, "0");
    plainPanel();
    for (QWidget* widget : GetParam().widgets(tabs()))
        EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
    write(GetParam().flag, "1");
    for (QWidget* widget : GetParam().widgets(tabs()))
        EXPECT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Flags, LockedSetting,
    ::testing::Values(
        LockCase{"IsAlwaysPromptCredentialsEnabled.IsMutable",
                 [](Ui_OptionsWidget& o) { return std::vector<QWidget*>{o.credentialsCheckBox}; }},
        LockCase{"ImageCodec.Quality.IsMutable",
                 [](Ui_OptionsWidget& o) {
                     return std::vector<QWidget*>{o.FixedQualitySlider, o.MinFixedQualityTextLabel,
                                                  o.MaxFixedQualityTextLabel};
                 }},
        LockCase{"Experience.IsMutable", [](Ui_OptionsWidget& o) { return std::vector<QWidget*>{o.ExperienceGroupBox}; }},
        LockCase{"Network.Timeout.IsMutable",
                 [](Ui_OptionsWidget& o) { return std::vector<QWidget*>{o.generalTimeoutSpinBox, o.securityTimeoutTL}; }},
        LockCase{"Hotkeys.IsMutable",
                 [](Ui_OptionsWidget& o) { return std::vector<QWidget*>{o.mapCtrlAltEndCB, o.createQuasiSequencePushButton}; }},
        LockCase{"Clipboard.IsMutable", [](Ui_OptionsWidget& o) { return std::vector<QWidget*>{o.clipboardCB}; }},
        LockCase{"Log.IsMutable",
                 [](Ui_OptionsWidget& o) {
                     return std::vector<QWidget*>{o.logFileLineEdit, o.logLevelCB, o.restoreLoggingDefaultsPB};
                 }},
        LockCase{"Stats.IsMutable", [](Ui_OptionsWidget& o) { return std::vector<QWidget*>{o.ColorizerCB}; }}));

// Follows a change from the widget to the setting, on to the connected sender and across to the
// session window's toolbar. The setting is checked at once after the widget moves, while what the
// sender has received is polled, as it travels over the connection.
TEST_F(ControlPanel, widgets_write_their_settings_which_reach_the_live_session)
{
    REQUIRE_X_DISPLAY();
    TestPeer::TestSender& sender = startSender();
    VrxMainUI& panel = plainPanel();
    m_director->connectToSender(hostOf(sender));
    IReceiverSession& session = *m_director->getSessions()[0];
    ASSERT_TRUE(pumpUntil([&] { return session.isConnected() && !session.isConnecting(); }));
    // The image controls are for lossy codecs: the sender switches to one.
    TestPeer::ImageUpdate update;
    update.codec = ZyrCodec::CodecNc;
    update.width = 16;
    update.height = 16;
    sender.receiver().pushFrame({update});
    // The switch becomes known when the frame has been received; the posted events are then
    // delivered so that the panel has caught up before its slider is moved.
    ASSERT_TRUE(pumpUntil([&] { return !session.isCodecLossless(); }));
    deliverPosted();

    tabs().FixedQualitySlider->setValue(40);
    EXPECT_EQ(setting("ImageCodec.Quality").slotGetValueAsInt(), 40);
    EXPECT_TRUE(pumpUntil([&] { return sender.settings().qualityFactor == 40; }));
    EXPECT_EQ(ViewTest::toolbarOf(*m_director->getDisplayViewWindow(session.getId()))->imgQualitySlider->value(), 40)
        << "the session window's toolbar follows";

    const bool boost = tabs().BoostCB->isChecked();
    tabs().BoostCB->click();
    EXPECT_EQ(setting("ImageCodec.IsBoostEnabled").slotGetValueAsBool(), !boost);
    EXPECT_TRUE(pumpUntil([&] { return sender.settings().qualityBoost == !boost; }));

    // Seconds in the widget become milliseconds in the setting: 12 is stored as 12000.
    tabs().generalTimeoutSpinBox->setValue(12);
    EXPECT_EQ(setting("Network.Timeout.Error").slotGetValueAsInt(), 12000);
    tabs().logLevelCB->setCurrentIndex(0);
    // Qt sends textActivated when a user picks an entry and not when the index is set from code,
    // so the test sends it itself.
    emit tabs().logLevelCB->textActivated(tabs().logLevelCB->currentText());
    EXPECT_EQ(setting("Log.Level").slotGetValue(), "DEBUG");
    (void)panel;
}

// Each of the three settings is first moved away from its default, so a button that does nothing
// is caught. Two buttons share the work: one restores the log settings, the other the Setup Mode
// sequence.
TEST_F(ControlPanel, restore_defaults_and_the_sequence_reset_write_the_defaults)
{
    REQUIRE_X_DISPLAY();
    set("Log.Level", "ERROR");
    set("Log.MaxFileSize", "300");
    set("Hotkeys.SetupModeSequence", "Alt Down, Space Down");
    plainPanel();
    tabs().restoreLoggingDefaultsPB->click();
    deliverPosted();
    EXPECT_EQ(setting("Log.Level").slotGetValue(), "INFO");
    EXPECT_EQ(tabs().logLevelCB->currentText(), "INFO");
    EXPECT_EQ(tabs().logfileSizeSB->value(), 1024);
    tabs().quasiDefaultPushButton->click();
    deliverPosted();
    EXPECT_EQ(tabs().quasiMoveLE->text(), "Shift Down, Space Down, Space Up");
}

// ---- the panel's own operations ----

TEST_F(ControlPanel, set_operations_keep_what_they_do_not_know)
{
    REQUIRE_X_DISPLAY();
    VrxMainUI& panel = plainPanel();
    panel.setExperienceMode("AdjustImageQuality");
    panel.setExperienceMode("AdjustBandwidth");
    EXPECT_TRUE(tabs().AdjustImageQualityRadioButton->isChecked());
    panel.setExperienceMode("nonsense");
    EXPECT_TRUE(tabs().AdjustImageQualityRadioButton->isChecked());

    // Made before the calls that it must hear. The name is matched with its letter case, so warn
    // is not found: the error is logged and the box stays at WARN.
    TestSupport::LogCapture errors(2);
    panel.setLogLevel("WARN");
    panel.setLogLevel("warn");
    EXPECT_EQ(tabs().logLevelCB->currentText(), "WARN");
    EXPECT_TRUE(errors.contains("ERROR - Didn't find requested log level in VrxMainUI::setLogLevel"));

    QSignalSpy edits(tabs().logFileLineEdit, &QLineEdit::textChanged);
    panel.setLogFilename(tabs().logFileLineEdit->text());
    EXPECT_EQ(edits.count(), 0) << "the text already shown is not set again";

    // Off and on again leaves the box enabled yet hidden: enabling it does not show it.
    panel.enableColorizer(false);
    panel.enableColorizer(true);
    EXPECT_TRUE(tabs().ColorizerCB->isHidden());
    EXPECT_TRUE(tabs().ColorizerCB->isEnabled());
}

TEST_F(ControlPanel, mute_buttons_show_and_toggle_the_muted_state)
{
    REQUIRE_X_DISPLAY();
    // The panel asks the JACK server whether there is audio as it is made, and
    // binds the buttons only then: a loaded server that turns the question away
    // would leave them unbound while a later question finds audio.
    if (!TestSupport::whileJackAnswers([&] { plainPanel(); }))
        GTEST_SKIP() << "the JACK server never answered this process";
    VrxMainUI& panel = controlPanel();
    // The tool tip names what the next click will do and not the present state, so a muted button
    // offers to unmute.
    panel.muteAudio(true);
    EXPECT_EQ(panel.muteAudioSB->toolTip(), "Click to unmute playback");
    EXPECT_TRUE(panel.muteAudioSB->isChecked());
    panel.muteMicrophone(false);
    EXPECT_EQ(panel.muteMicSB->toolTip(), "Click to mute microphone");
    // Asked after the checks above, which do not need the buttons connected, so they have run even
    // where the rest is skipped.
    if (!TestSupport::askWhileJackAnswers(&Receiver::AudioSession::isSupported))
        GTEST_SKIP() << "no audio output here: the buttons are not connected";
    // The setting and the button run opposite ways: Audio.IsEnabled 0 is muted and holds the
    // button down. From here the first click writes 1 and the second 0 again.
    write("Audio.IsEnabled", "0");
    EXPECT_TRUE(panel.muteAudioSB->isDown());
    panel.muteAudioSB->click(); // unmute
    deliverPosted();
    EXPECT_TRUE(setting("Audio.IsEnabled").slotGetValueAsBool());
    EXPECT_FALSE(panel.muteAudioSB->isDown());
    panel.muteAudioSB->click(); // mute again
    deliverPosted();
    EXPECT_FALSE(setting("Audio.IsEnabled").slotGetValueAsBool());
}

struct StatsCase
{
    double bandwidth;
    int updates;
    int copies;
    double compression;
    const char* shown; // bandwidth, updates, copies, compression
};

TEST_F(ControlPanel, statistics_show_rates_and_keep_the_last_compression)
{
    REQUIRE_X_DISPLAY();
    VrxMainUI& panel = plainPanel();
    Ui_OptionsWidget& o = tabs();
    const auto shown = [&] {
        return (QStringList{o.lbBwReceivedValue->text(), o.lbFbUpdatesValue->text(), o.lbCopyRectanglesValue->text(),
                            o.lbImageCompressionValue->text()})
            .join(' ')
            .toStdString();
    };
    EXPECT_EQ(shown(), "--- --- --- ---");
    // The order matters, as the panel carries the compression over. 1.234 shows as 1.23; 0.0
    // leaves the first ---; 12.34 shows as 12.3x; and -1.0 leaves that 12.3x standing while the
    // other three values move on.
    const StatsCase cases[] = {{1.234, 5, 0, 0.0, "1.23 5 0 ---"},
                               {2.0, 20, 3, 12.34, "2.00 20 3 12.3x"},
                               {0.5, 0, 0, -1.0, "0.50 0 0 12.3x"}};
    for (const StatsCase& c : cases) {
        panel.updateStats(c.bandwidth, c.updates, c.copies, c.compression);
        EXPECT_EQ(shown(), c.shown);
    }
}

// Two labels share the status text: statusLabel while the options are closed, statusLabelExtended
// while they are open. Opening must empty the first, and closing must bring the text back to it
// unchanged.
TEST_F(ControlPanel, the_status_text_moves_with_the_options_and_back)
{
    REQUIRE_X_DISPLAY();
    VrxMainUI& panel = plainPanel();
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Qt takes over the posted event and deletes it after delivery. The text carries markup and a
    // two-byte UTF-8 letter: the tags must be shown as typed, so the label has to be plain text,
    // and the bytes must come out as one character.
    QCoreApplication::postEvent(&panel, new VrxStatusEvent("Connecting to <b>h\xc3\xb6st</b>", true));
    deliverPosted();
    const QString text = QString::fromUtf8("Connecting to <b>h\xc3\xb6st</b>");
    EXPECT_EQ(panel.statusLabel->text(), text);
    EXPECT_EQ(panel.statusLabel->textFormat(), Qt::PlainText);

    // 479 x 225, or wider where the option tabs' texts need it.
    const QSize closed = panel.size();
    EXPECT_EQ(closed.height(), 225);
    EXPECT_GE(closed.width(), 479);
    panel.optionsPB->click();
    // Opening adds the height of the extension to the 225 of the closed panel; closing must give
    // back the exact size kept in closed.
    EXPECT_EQ(panel.height(), 225 + panel.extension()->height());
    EXPECT_EQ(tabs().statusLabelExtended->text(), text);
    EXPECT_TRUE(panel.statusLabel->text().isEmpty());
    panel.optionsPB->click();
    EXPECT_EQ(panel.size(), closed);
    EXPECT_EQ(panel.statusLabel->text(), text);
}

TEST_F(ControlPanel, setup_mode_button_and_director_keep_in_step)
{
    REQUIRE_X_DISPLAY();
    VrxMainUI& panel = plainPanel();
    const int number = m_director->getSessions()[0]->getId();
    Receiver::DisplayView& view = *m_director->getDisplayViewWindow(number)->getDisplayView();
    const ViewTest::SetupModeWatch setupMode(view);
    panel.commandModePB->click();
    EXPECT_TRUE(panel.commandModePB->isChecked());
    EXPECT_TRUE(setupMode.on());
    m_director->enableQuasiMode(false);
    EXPECT_FALSE(panel.commandModePB->isChecked());
    EXPECT_FALSE(setupMode.on());
}

// Two unconnected sessions are enough, as the names come from setHostnames(). Letters are lowered,
// while the order and the port stay: sender-TWO:4000 becomes sender-two:4000.
TEST_F(ControlPanel, usb_list_names_every_session_in_lower_case)
{
    REQUIRE_X_DISPLAY();
    makeDirector(0, Mode::Directory);
    addSessions({false, false});
    m_director->setHostnames({"SenderOne", "sender-TWO:4000"});
    EXPECT_EQ(items(*tabs().selectSenderCB), (QStringList{"senderone", "sender-two:4000"}));
}

// ---- closing ----

struct CloseCase
{
    std::vector<bool> sessions; // connected or not
    const char* question;                 // empty: none asked
};

class ClosingThePanel : public ControlPanel, public ::testing::WithParamInterface<CloseCase>
{
};

// Closes the panel once with the answer No and, where a question came, again with Yes. No must
// leave the panel open and the application running, Yes must stop it; without a connected session
// the first close already does.
TEST_P(ClosingThePanel, asks_only_with_active_sessions_and_no_keeps_them)
{
    REQUIRE_X_DISPLAY();
    makeDirector(0, Mode::Directory); // plain mode counts its one session only
    addSessions(GetParam().sessions);
    VrxMainUI& panel = controlPanel();
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QString asked, title;
    bool defaultIsNo = false;
    // The driver below holds this by reference, so setting it to Yes later changes what the next
    // box is answered.
    QMessageBox::StandardButton answer = QMessageBox::No;
    WidgetDriver<QMessageBox> driver([&](QMessageBox& box) {
        asked = box.text();
        title = box.windowTitle();
        defaultIsNo = box.defaultButton() == box.button(QMessageBox::No);
        box.button(answer)->click();
    });
    panel.close();
    // asked stays empty when no box came up, which is what a case without a question expects.
    EXPECT_EQ(asked.toStdString(), GetParam().question);
    if (*GetParam().question == '\0') {
        EXPECT_EQ(m_application.stops, 1);
        return;
    }
    EXPECT_EQ(title, "Ostrel Lumo Receiver");
    EXPECT_TRUE(defaultIsNo);
    EXPECT_EQ(m_application.stops, 0);
    EXPECT_TRUE(panel.isVisible());
    answer = QMessageBox::Yes;
    panel.close();
    EXPECT_EQ(m_application.stops, 1);
}

// Only connected sessions are counted: {true, false} asks about one session, in the singular, and
// three connected ones bring the number and the plural.
INSTANTIATE_TEST_SUITE_P(
    Sessions, ClosingThePanel,
    ::testing::Values(
        CloseCase{{false}, ""},
        CloseCase{{true, false},
                  "There is one active Lumo session.\n\nYour programs will continue to run even though you will be "
                  "disconnected.\n\nDo you want to disconnect the session?"},
        CloseCase{{true, true, true},
                  "There are 3 active Lumo sessions.\n\nYour programs will continue to run even though you will be "
                  "disconnected.\n\nDo you want to disconnect the sessions?"}));

// ---- help, about and the log file ----

class DialogsShown : public ControlPanel
{
protected:
    void SetUp() override { Globals::isShowGuiDialogs = true; }
    // Closes every message box the catalogue shows.
    WidgetDriver<QMessageBox> m_messages{[](QMessageBox& box) { box.close(); }};
};

// Help is tried twice, first from a working directory without a guide, which must log and show the
// error, then from one with a guide, which must start the browser. The browser is a script that
// writes down the arguments it is given.
TEST_F(DialogsShown, help_starts_the_browser_on_the_guide_without_a_shell_and_reports_failures)
{
    REQUIRE_X_DISPLAY();
    TestSupport::TempDir dir;
    const std::string record = dir.file("argv");
    // Each argument goes on a line of its own, so a path split at a space would show as two lines
    // in the record.
    const std::string browser = dir.write("browser", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + "'\n");
    // write() makes a plain file, which cannot be run until it has the execute bit.
    chmod(browser.c_str(), 0700);
    set("Browser.Name", browser);
    VrxMainUI& panel = plainPanel();
    CatalogueBoxes boxes;

    // The guide lies under the working directory; there is none here.
    panel.helpPB->click();
    EXPECT_TRUE(m_log.contains("ERROR - VrxMainUI::launchHelp: unable to locate help file.  Help system unavailable."));
    EXPECT_TRUE(pumpUntil([&] { return !boxes.ids().empty(); }));
    EXPECT_EQ(boxes.ids(), std::vector<int>{Receiver::Error::HelpFileNotFound});

    // A guide whose path a shell would take apart reaches the browser whole.
    char* saved = getcwd(nullptr, 0);
    // For a shell, the space would split the path and the semicolon would end the command and run
    // touch, leaving a file pwned in this folder, the working directory by then. The last check
    // looks for it there.
    const std::string odd = dir.path() + "/a dir;touch pwned";
    ASSERT_EQ(0, system(("mkdir -p '" + odd + "/doc/html/en_ww' && touch '" + odd +
                         "/doc/html/en_ww/userguide.html'").c_str()));
    ASSERT_EQ(0, chdir(odd.c_str()));
    // A new director is made after the change of directory, and its panel is asked for afresh,
    // since panel came from the one before.
    makeDirector(1, Mode::Plain).activate();
    controlPanel().helpPB->click();
    ASSERT_EQ(0, chdir(saved));
    free(saved);
    // The browser is a process of its own, so its record is waited for.
    EXPECT_TRUE(pumpUntil([&] { return !fileText(record).empty(); }));
    EXPECT_EQ(fileText(record), odd + "/doc/html/en_ww/userguide.html\n");
    EXPECT_FALSE(TestSupport::fileExists(odd + "/pwned"));
}

TEST_F(DialogsShown, help_is_off_without_a_browser_and_every_window_waits_for_dialogs)
{
    REQUIRE_X_DISPLAY();
    set("Browser.Name", "");
    VrxMainUI& panel = plainPanel();
    EXPECT_FALSE(panel.helpPB->isEnabled());

    // With dialogs off, About is not even made, while the log viewer exists, as Instance() hands
    // it out, and just stays hidden.
    Globals::isShowGuiDialogs = false;
    panel.aboutPB->click();
    tabs().viewLogPB->click();
    EXPECT_EQ(topLevel<Receiver::AboutDialogManager>(), nullptr);
    EXPECT_FALSE(Receiver::LogfileViewer::Instance()->isVisible());

    Globals::isShowGuiDialogs = true;
    panel.aboutPB->click();
    Receiver::AboutDialogManager* about = topLevel<Receiver::AboutDialogManager>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->windowFlags() & Qt::WindowStaysOnTopHint);
    about->close();
    // Closing hides the dialog without deleting it, so the second click must bring back the same
    // object.
    panel.aboutPB->click();
    EXPECT_EQ(topLevel<Receiver::AboutDialogManager>(), about) << "made once";
    about->close();
}

TEST_F(DialogsShown, view_log_shows_the_typed_file_as_plain_text)
{
    REQUIRE_X_DISPLAY();
    TestSupport::TempDir dir;
    // The tags and the entity would change or vanish if the text were read as HTML, so finding
    // them unchanged shows that it is taken as plain text.
    const std::string log = dir.write("other.log", "line <b>one</b> &amp;\nline two\n");
    plainPanel();
    tabs().logFileLineEdit->setText(QString::fromStdString(log));
    tabs().viewLogPB->click();
    Receiver::LogfileViewer& viewer = *Receiver::LogfileViewer::Instance();
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.windowTitle().toStdString(), "Ostrel Lumo log file: " + log);
    ASSERT_NE(viewer.findChild<QTextEdit*>(), nullptr);
    EXPECT_EQ(viewer.findChild<QTextEdit*>()->toPlainText().toStdString(), "line <b>one</b> &amp;\nline two\n");
    viewer.close();
}

TEST_F(ControlPanel, clear_log_empties_only_the_loggers_own_file)
{
    REQUIRE_X_DISPLAY();
    plainPanel();
    const std::string own = m_log.path();
    ZLOG_INFO("ControlPanelTest: a line before the clearing");
    // Without a line in the file beforehand, finding it empty after the click would prove nothing.
    ASSERT_FALSE(fileText(own).empty());
    tabs().clearLogPB->click();
    EXPECT_TRUE(fileText(own).empty());
    ZLOG_INFO("ControlPanelTest: a line after the clearing");
    EXPECT_TRUE(m_log.contains("a line after the clearing")) << "the logger writes on";

    // The setting now names another file: that one is never emptied.
    TestSupport::TempDir dir;
    const std::string other = dir.write("precious.txt", "keep me\n");
    write("Log.Filename", other);
    tabs().clearLogPB->click();
    // rfind from position 0 asks whether the text starts with the line, so lines added behind it
    // are allowed.
    EXPECT_EQ(fileText(other).rfind("keep me\n", 0), 0u);
    // The line logged after the first clearing is gone, so Clear Log went to the logger's own file
    // although the setting names another.
    EXPECT_TRUE(fileText(own).empty());
}

// ---- the directory modes ----

// Trader mode: the box shows the directory file of the setting Directory; Change
// has the directory ask for another file (its own file dialog), which the box
// then shows.
TEST_F(ControlPanel, trader_mode_shows_the_directory_file_and_change_replaces_it)
{
    REQUIRE_X_DISPLAY();
    TestSupport::TempDir dir;
    const std::string first = dir.write("senders.txt", "# nobody\n");
    const std::string chosen = dir.write("other senders.txt", "# nobody either\n");
    set("Directory", first);
    makeDirector(1, Mode::Directory);
    VrxMainUI& panel = controlPanel();
    EXPECT_EQ(panel.connectTL->text(), "Directory File:");
    EXPECT_EQ(panel.connectPB->text(), "Connect All");
    EXPECT_EQ(panel.disconnectPB->text(), "Disconnect All");
    EXPECT_FALSE(panel.inputComboBox->isEditable());
    EXPECT_EQ(items(*panel.inputComboBox), QStringList{QString::fromStdString(first)});
    EXPECT_FALSE(panel.changePB->isHidden());

    WidgetDriver<QFileDialog> user([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Select the Lumo Directory File");
        dialog.selectFile(QString::fromStdString(chosen));
        // Queued and not called, so that the dialog closes from its own event loop after this
        // function has returned.
        QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
    });
    // The click returns when the dialog has been closed, so the results can be checked without
    // waiting.
    panel.changePB->click();
    EXPECT_EQ(user.seen(), 1);
    EXPECT_EQ(items(*panel.inputComboBox), QStringList{QString::fromStdString(chosen)});
    EXPECT_EQ(setting("Directory").slotGetValueAsQString().toStdString(), chosen);
}

// Shares the Connect All label with the trader mode, but hides Change and leaves the host box
// editable.
TEST_F(ControlPanel, embedded_mode_connects_all_and_hides_change)
{
    REQUIRE_X_DISPLAY();
    makeDirector(0, Mode::Embedded);
    VrxMainUI& panel = controlPanel();
    EXPECT_TRUE(panel.changePB->isHidden());
    EXPECT_EQ(panel.connectPB->text(), "Connect All");
    EXPECT_TRUE(panel.inputComboBox->isEditable()) << "left as the form made it";
}

} // namespace
} // namespace DirectorTest
