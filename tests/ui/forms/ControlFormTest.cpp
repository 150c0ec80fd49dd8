// The control panel's two forms and its frame: the widgets by their names with
// their texts, tool tips and shortcuts; the option tabs' ranges and initial
// values; the quality label following its slider; the extension opening below
// (or beside) the strip and closing back to the sizes it had.
#include "ControlForm.h"
#include "OptionsWidget.h"
#include "QuasiLineEdit.h"
#include "SimpleButton.h"
#include "VolumeSlider.h"
#include "XvfbGuard.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Receiver::ControlForm;

// One row per widget: name is both the object name looked up in the form and the label the test
// output prints. The rows are brace-initialised, so the order of the fields matters.
struct NamedCase
{
    const char* name;
    const char* className; // as its meta-object names it
    const char* text;      // the button's or label's text, "" for none
    const char* toolTip;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NamedCase. Without it a failing case would be printed as the raw bytes of its pointers.
void PrintTo(const NamedCase& c, std::ostream* os)
{
    *os << c.name;
}

// Both tables below run through this one fixture. It holds nothing, because each case builds its
// own form.
class PanelWidget : public ::testing::TestWithParam<NamedCase>
{
};

TEST_P(PanelWidget, has_its_class_text_and_tool_tip)
{
    REQUIRE_X_DISPLAY();
    ControlForm form;
    // findChild searches the whole tree below the form, so widgets deep inside the option tabs are
    // found as well as those on the strip.
    QWidget* widget = form.findChild<QWidget*>(GetParam().name);
    ASSERT_NE(widget, nullptr);
    // The meta-object gives the namespaced name of a class that has Q_OBJECT; a subclass without
    // the macro would report its base class here.
    EXPECT_STREQ(widget->metaObject()->className(), GetParam().className);
    // Stays empty for widgets of other kinds, such as combo boxes, sliders and line edits, which
    // is why their rows expect "".
    QString text;
    // QAbstractButton covers push buttons, check boxes and radio buttons alike. text() keeps the
    // mnemonic's ampersand, so the rows spell "&Connect" and "Clea&r Log" with it.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(widget))
        text = label->text();
    else if (auto* box = qobject_cast<QGroupBox*>(widget))
        text = box->title();
    EXPECT_EQ(text.toStdString(), GetParam().text);
    EXPECT_EQ(widget->toolTip().toStdString(), GetParam().toolTip);
}

// The prefix becomes part of the test names and has to differ from that of the other table, since
// both instantiate the same suite.
INSTANTIATE_TEST_SUITE_P(
    Strip, PanelWidget,
    ::testing::Values(
        NamedCase{"connectTL", "QLabel", "Hostname:", ""},
        NamedCase{"inputComboBox", "QComboBox", "", "Enter or select the remote hostname or IP address"},
        NamedCase{"changePB", "QPushButton", "Change...", ""},
        NamedCase{"disconnectPB", "QPushButton", "&Disconnect", "Disconnects from sender"},
        NamedCase{"connectPB", "QPushButton", "&Connect", "Connects to hostname"},
        NamedCase{"muteMicSB", "Receiver::SimpleButton", "", "Click to mute microphone"},
        NamedCase{"muteAudioSB", "Receiver::SimpleButton", "", "Click to mute playback"},
        NamedCase{"volumeSlider", "Receiver::VolumeSlider", "", "Click or drag to change the volume"},
        NamedCase{"helpPB", "QPushButton", "Help", "Displays on-line help in a web browser"},
        NamedCase{"aboutPB", "QPushButton", "About", "Displays version and product information"},
        NamedCase{"commandModePB", "QPushButton", "Setup Mode",
                  "Suspends remote session and enables local interaction and configuration"},
        NamedCase{"optionsPB", "QPushButton", "&Advanced >>>", "Displays advanced options"}));

// Texts and tips are compared character by character, double spaces and line breaks included, so a
// change of wording in the form needs the same change here.
INSTANTIATE_TEST_SUITE_P(
    Tabs, PanelWidget,
    ::testing::Values(
        NamedCase{"credentialsCheckBox", "QCheckBox", "Prompt for username and password",
                  "Allows you to connect as a different user"},
        NamedCase{"matchReceiverPhysicalDisplaysCB", "QCheckBox", "Match receiver display layout",
                  "Attempts to configure the layout of the sender's physical displays to match the local displays"},
        NamedCase{"FixedImageQualityRadioButton", "QRadioButton", "Fixed image quality",
                  "Keep image quailty fixed to specified value"},
        NamedCase{"BoostCB", "QCheckBox", "Boost", "Quality boost for text and high frequency image data"},
        NamedCase{"audioQualityTL", "QLabel", "Quality:", ""},
        NamedCase{"enableUsbCB", "QCheckBox", "Enable Remote USB", "Enables Remote USB where supported"},
        NamedCase{"timeoutGroupBox", "QGroupBox", "Timeouts (seconds)", ""},
        NamedCase{"networkTimeoutsTL", "QLabel", "Note: Must be disconnected to adjust timeouts", ""},
        NamedCase{"quasiMoveLE", "Receiver::QuasiLineEdit", "",
                  "Defines the Setup Mode hotkey sequence.  The sequence may only \nconsist of Ctrl, Alt, Shift and "
                  "Space.  It must start with Ctrl, Alt or Shift\nand the first key pressed must be held down "
                  "through the entire sequence. \n"},
        NamedCase{"mapCtrlAltEndCB", "QCheckBox", "Send CTRL-ALT-END key sequence as CTRL-ALT-DEL",
                  "Used as an alternate key sequence for CTRL-ALT-DEL"},
        NamedCase{"clipboardGB", "QGroupBox", "Remote Clipboard", ""},
        NamedCase{"clearLogPB", "QPushButton", "Clea&r Log", "Clears the log file"},
        NamedCase{"restoreLoggingDefaultsPB", "QPushButton", "Restore Defaults", "Restores Logging Defaults"},
        NamedCase{"lbImageCompression", "QLabel", "Image compression:",
                  "Image compression value is associated with the remote display window with focus"},
        NamedCase{"lbCopyRectanglesValue", "QLabel", "---", ""},
        NamedCase{"ColorizerCB", "QCheckBox", "Enable colorizer",
                  "For troubleshooting purposes only - color update rectangles for easy visualization"}));

// Reads the state straight after construction. The form is not shown, so nothing here may depend
// on visibility or layout.
TEST(PanelForms, start_with_the_forms_values_ranges_and_states)
{
    REQUIRE_X_DISPLAY();
    ControlForm form;
    EXPECT_EQ(form.objectName(), "ControlFormWidget");
    EXPECT_EQ(form.windowTitle(), "Ostrel Lumo Receiver");
    EXPECT_FALSE(form.disconnectPB->isEnabled());
    EXPECT_TRUE(form.connectPB->isDefault());
    // The same key that the ampersand in "&Connect" stands for; a new mnemonic in the text would
    // have to be matched here.
    EXPECT_EQ(form.connectPB->shortcut(), QKeySequence("Alt+C"));
    EXPECT_TRUE(form.inputComboBox->isEditable());
    EXPECT_TRUE(form.commandModePB->isCheckable());
    EXPECT_EQ(form.statusLabel->size(), QSize(480, 25));
    // Plain text keeps Qt from interpreting markup in a status message: tags would appear as
    // typed.
    EXPECT_EQ(form.statusLabel->textFormat(), Qt::PlainText);

    // A reference to the form's own set of option widgets, so the slider moved at the end of this
    // test is the live one.
    Ui_OptionsWidget& o = form.options();
    QStringList titles;
    for (int i = 0; i < o.AdvancedTabs->count(); ++i)
        titles << o.AdvancedTabs->tabText(i);
    EXPECT_EQ(titles, (QStringList{"General", "Audio", "USB", "Network", "Hotkeys", "Clipboard", "Logging",
                                   "Statistics"}));
    EXPECT_EQ(o.AdvancedTabs->currentIndex(), 0);
    EXPECT_EQ(o.FixedQualitySlider->value(), 65);
    EXPECT_TRUE(o.FixedImageQualityRadioButton->isChecked());
    EXPECT_FALSE(o.QminSpinBox->isEnabled());
    // Comparing minimum and maximum as a pair puts both bounds into one expectation, and a failure
    // prints them together.
    EXPECT_EQ(std::make_pair(o.QminSpinBox->minimum(), o.QminSpinBox->maximum()), std::make_pair(0, 100));
    EXPECT_EQ(std::make_pair(o.RminSpinBox->minimum(), o.RminSpinBox->maximum()), std::make_pair(1, 30));
    EXPECT_EQ(o.RminSpinBox->value(), 15);
    for (QSpinBox* timeout : {o.generalTimeoutSpinBox, o.warningTimeoutSpinBox, o.securityTimeoutSpinBox})
        EXPECT_EQ(std::make_pair(timeout->minimum(), timeout->maximum()), std::make_pair(1, 3600));
    QStringList qualities;
    for (int i = 0; i < o.audioQualityComboBox->count(); ++i)
        qualities << o.audioQualityComboBox->itemText(i);
    EXPECT_EQ(qualities, (QStringList{"Low (11 KHz)", "Medium (22 KHz default)", "High (44 KHz CD Quality)"}));
    EXPECT_TRUE(o.mapCtrlAltEndCB->isChecked());
    EXPECT_FALSE(o.sendFirstKeyCheckBox->isChecked());
    EXPECT_FALSE(o.quasiMoveLE->isEnabled()) << "the editor waits for Set";
    // Without a focus policy the button leaves the keyboard focus where it is when clicked.
    EXPECT_EQ(o.createQuasiSequencePushButton->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(o.fileLoggingCB->isChecked());
    EXPECT_EQ(o.logFileLineEdit->text(), "/var/opt/vadidurarizu/tralvic/lumo.log");
    // text() includes the spin box's suffix, while value() would give the bare 1024.
    EXPECT_EQ(o.logfileSizeSB->text(), "1024 KB");
    EXPECT_EQ(std::make_pair(o.logfileSizeSB->minimum(), o.logfileSizeSB->maximum()), std::make_pair(200, 10000));
    EXPECT_EQ(o.logLevelCB->currentText(), "INFO");
    EXPECT_EQ(o.logLevelCB->count(), 5);
    EXPECT_EQ(o.statusLabelExtended->textFormat(), Qt::PlainText);

    // The new value must differ from the initial 65: a slider set to the value it already has
    // emits no valueChanged, and the label would not be exercised.
    o.FixedQualitySlider->setValue(80);
    EXPECT_EQ(o.CurrentFixedQualityTextLabel->text(), "80") << "the label follows the slider";
}

// Holds a form whose strip is fixed at 479 x 225, the numbers from which the tests work out every
// expected size and position.
class Extension : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestSupport::haveXDisplay())
            GTEST_SKIP() << "no X display";
        // A fixed size sets minimum and maximum together; the closing test checks that both limits
        // come back.
        m_form.setFixedSize(479, 225);
    }
    // Kept apart from SetUp so that a test can act on the form before it is visible, as the
    // orientation and hidden-toggle tests do.
    void show()
    {
        m_form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_form));
    }

    // GoogleTest builds a new fixture object for each test, so no extension state carries over
    // from one to the next.
    ControlForm m_form;
};

// The same button opens and closes: the first click shows the extension, the second hides it.
TEST_F(Extension, opens_below_the_strip_and_closes_back_to_its_sizes)
{
    show();
    QWidget& extension = *m_form.extension();
    EXPECT_TRUE(extension.isHidden());
    m_form.optionsPB->click();
    // isVisible is true only when the ancestors are visible too, which is why the form has to be
    // shown first.
    EXPECT_TRUE(extension.isVisible());
    EXPECT_GE(extension.height(), 350);
    // Only the height grows: an extension 350 high gives 479 x 575. That exceeds the strip's fixed
    // maximum of 225, so the limits must move while it is open.
    EXPECT_EQ(m_form.size(), QSize(479, 225 + extension.height()));
    EXPECT_EQ(extension.geometry().topLeft(), QPoint(0, 225));
    m_form.optionsPB->click();
    EXPECT_TRUE(extension.isHidden());
    EXPECT_EQ(m_form.size(), QSize(479, 225));
    // The size alone would not show that the limits were restored; with both back at 479 x 225 the
    // strip is fixed again.
    EXPECT_EQ(m_form.minimumSize(), QSize(479, 225));
    EXPECT_EQ(m_form.maximumSize(), QSize(479, 225));
}

TEST_F(Extension, opens_to_the_right_with_the_larger_height)
{
    // Set before the extension is first opened, so it goes beside the strip from the start.
    m_form.setOrientation(Qt::Horizontal);
    show();
    m_form.showExtension(true);
    QWidget& extension = *m_form.extension();
    EXPECT_EQ(extension.geometry().topLeft(), QPoint(479, 0));
    // Side by side the widths add up and the taller part decides the height: an extension 350 high
    // gives 350, one of 200 would leave 225.
    EXPECT_EQ(m_form.height(), std::max(225, extension.height()));
    EXPECT_EQ(m_form.width(), 479 + extension.width());
}

// Clicks without calling show() first. The extension must stay hidden and the strip must keep its
// size.
TEST_F(Extension, a_toggle_while_hidden_only_records_the_request)
{
    m_form.optionsPB->click();
    EXPECT_TRUE(m_form.extension()->isHidden());
    EXPECT_EQ(m_form.size(), QSize(479, 225));
}

TEST_F(Extension, a_new_extension_replaces_and_deletes_the_old_one_hidden)
{
    // QPointer turns null when its object is destroyed, so the check right after setExtension
    // proves that the old widget is gone by the time the call returns.
    QPointer<QWidget> old = m_form.extension();
    // Created without a parent; setExtension makes it a child of the form, which then owns it.
    auto* replacement = new QWidget();
    m_form.setExtension(replacement);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(replacement->parentWidget(), &m_form);
    EXPECT_TRUE(replacement->isHidden());
    // Null is accepted and leaves the form without an extension. The replacement is not read again
    // after this call.
    m_form.setExtension(nullptr);
    EXPECT_EQ(m_form.extension(), nullptr);
}

} // namespace
