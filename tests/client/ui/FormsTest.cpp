// The login window's form: object names, places, placeholder texts restored by
// languageChange, icons, tab order, the close lock and the stacked pages.
#include "FocusChain.h"
#include "MorvikFontHandler.h"
#include "MorvikForm.h"
#include "UiTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TestSupport::tabChain;

TEST(MorvikFormTest, places_its_widgets_and_decodes_the_option_icons)
{
    REQUIRE_UI_DISPLAY();
    MorvikForm form;
    EXPECT_EQ(form.objectName(), "MorvikForm");
    // The name is optional: the form above was made without one and reports MorvikForm, while a
    // given name replaces that default.
    EXPECT_EQ(MorvikForm(nullptr, "given").objectName(), "given");
    EXPECT_EQ(form.maximumSize(), QSize(385, 680));
    EXPECT_EQ(form.minimumSize(), QSize(21, 24));
    // The form opens at its upper limit, since its size equals the maximum checked above.
    EXPECT_EQ(form.size(), QSize(385, 680));

    EXPECT_EQ(form.comboBox_TarnixServer->geometry(), QRect(98, 85, 240, 25));
    EXPECT_TRUE(form.comboBox_TarnixServer->isEditable());
    EXPECT_EQ(form.lineEdit_Password->geometry(), QRect(98, 139, 240, 25));
    EXPECT_EQ(form.lineEdit_Password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.label_Domain->geometry(), QRect(3, 168, 90, 20));
    // The hint stands just right of the password field, which ends at 98 + 240 = 338, and shares
    // its y and height, so moving one means moving the other.
    EXPECT_EQ(form.textLabel_CapsLock->geometry(), QRect(341, 139, 40, 25));
    EXPECT_EQ(form.pushButton_Connect->geometry(), QRect(98, 194, 80, 30));
    EXPECT_TRUE(form.pushButton_Connect->isDefault());
    EXPECT_EQ(form.frame_ButtonBar->geometry(), QRect(1, 242, 384, 80));
    EXPECT_EQ(form.pushButton_Options_Display->geometry(), QRect(-1, 7, 49, 42));
    EXPECT_EQ(form.label_Banner->size(), QSize(384, 60));
    // With minimum and maximum both 1 the slider has a single position until a wider range is set.
    EXPECT_EQ(form.slider_Display_ScreenResolution->minimum(), 1);
    EXPECT_EQ(form.slider_Display_ScreenResolution->maximum(), 1);
    EXPECT_EQ(form.spinBox_Display_ImageQuality->value(), 74);
    EXPECT_EQ(form.spinBox_Timers_Lumo_ErrorTimeout->maximum(), 60);
    EXPECT_EQ(form.spinBox_Timers_Lumo_DialogTimeout->maximum(), 99);

    // The six pages lie on one spot, the Display page on top.
    const std::vector<QFrame*> pages = {form.frame_Options_Devices, form.frame_Options_Timers,
                                        form.frame_Options_Keyboard, form.frame_Options_Other,
                                        form.frame_Options_Audio, form.frame_Options_Display};
    for (QFrame* page : pages)
        EXPECT_EQ(page->geometry(), QRect(1, 327, 380, 310)) << page->objectName().toStdString();
    // Qt keeps sibling widgets in stacking order in this list, later ones drawn above earlier
    // ones. As all pages share one rectangle, the order decides which page is seen, and here
    // Display must come after Audio.
    const QObjectList& children = form.centralWidget()->children();
    EXPECT_GT(children.indexOf(form.frame_Options_Display), children.indexOf(form.frame_Options_Audio));

    for (QPushButton* button : {form.pushButton_Options_Display, form.pushButton_Options_Audio,
                                form.pushButton_Options_Devices, form.pushButton_Options_Timers,
                                form.pushButton_Options_Other, form.pushButton_Options_Save}) {
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
        EXPECT_EQ(button->iconSize(), QSize(32, 32));
        EXPECT_TRUE(button->isCheckable());
    }
    // The keyboard button is checked apart from the loop because its icon size of 40 by 40 is
    // larger than the button's own 32 by 32.
    EXPECT_EQ(form.pushButton_Options_Keyboard->iconSize(), QSize(40, 40));
    EXPECT_EQ(form.pushButton_Options_Keyboard->size(), QSize(32, 32));
}

TEST(MorvikFormTest, languageChange_puts_the_placeholder_texts_back)
{
    REQUIRE_UI_DISPLAY();
    MorvikForm form;
    EXPECT_EQ(form.windowTitle(), "Form1");
    EXPECT_EQ(form.label_VersionNumber->text(), "v2.0.0");
    // These four texts are overwritten first, so the matching checks after the call can pass only
    // if languageChange wrote them again. The last three texts checked below are never changed
    // here and must simply still hold their placeholders.
    form.setWindowTitle("Lab");
    form.label_UserName->setText("User name:");
    form.checkBox_Devices_USB->setText("USB Devices");
    form.pushButton_Connect->setText("Connect");
    // The slot is called by name through the meta object, so it has to stay a slot or invokable
    // method without arguments; otherwise the call returns false and the test stops. Form and
    // caller share a thread, so it has run by the next line.
    ASSERT_TRUE(QMetaObject::invokeMethod(&form, "languageChange"));
    EXPECT_EQ(form.windowTitle(), "Form1");
    EXPECT_EQ(form.label_UserName->text(), "textLabel2");
    EXPECT_EQ(form.checkBox_Devices_USB->text(), "checkBox27");
    EXPECT_EQ(form.pushButton_Connect->text(), "pushButton1");
    EXPECT_EQ(form.textLabel_Timers_Lumo_DialogTimeout_Seconds->text(), "textLabel14");
    EXPECT_EQ(form.radioButton_Keyboard_RemoteFullScreenOnly->text(), "radioButton1");
    EXPECT_EQ(form.textLabel_CapsLock->text(), "CAPS");
}

TEST(MorvikFormTest, tab_order_runs_through_the_login_fields_then_the_option_bar)
{
    REQUIRE_UI_DISPLAY();
    MorvikForm form;
    // The chain begins after the given widget: lineEdit_UserName itself is not listed, and the
    // nine names are the stops that follow it.
    EXPECT_EQ(tabChain(form.lineEdit_UserName, 9),
              (std::vector<std::string>{"lineEdit_Password", "lineEdit_Domain", "pushButton_Connect",
                                        "pushButton_Cancel", "pushButton_Options", "pushButton_Options_Display",
                                        "pushButton_Options_Audio", "pushButton_Options_Keyboard",
                                        "pushButton_Options_Devices"}));
    EXPECT_EQ(tabChain(form.checkBox_Other_ShowPublic, 1), std::vector<std::string>{"checkBox_Audio_Lumo_Stereo"});
}

TEST(MorvikFormTest, refuses_to_close_while_locked)
{
    REQUIRE_UI_DISPLAY();
    MorvikForm form;
    form.show();
    form.setCloseLocked(true);
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    // The same form closes once the lock is lifted, which ties the refusal above to the lock
    // alone.
    form.setCloseLocked(false);
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
}

TEST(FontHandler, sets_one_typeface_with_size_weight_and_slant_then_the_text)
{
    REQUIRE_UI_DISPLAY();
    QLabel label("old");
    MorvikFontHandler::SetFont(&label, "Domain:", FONT_SIZE_NORMAL, FONT_BOLD, FONT_PLAIN);
    EXPECT_EQ(label.font().family(), "Sans Serif [Helvetica]");
    EXPECT_EQ(label.font().pointSize(), 9);
    // On the QFont weight scale used here 75 is bold and 50, checked for the combo box below, is
    // normal.
    EXPECT_EQ(label.font().weight(), 75);
    EXPECT_FALSE(label.font().italic());
    EXPECT_EQ(label.text(), "Domain:");

    QComboBox combo;
    combo.addItem("Low");
    // The combo box overload takes no text, so the font changes while the items stay as they were.
    MorvikFontHandler::SetFont(&combo, FONT_SIZE_LARGE, FONT_PLAIN, FONT_ITALIC);
    EXPECT_EQ(combo.font().weight(), 50);
    EXPECT_TRUE(combo.font().italic());
    EXPECT_EQ(combo.font().pointSize(), 10);
    EXPECT_EQ(combo.itemText(0), "Low");

    QLineEdit edit("typed");
    // A null QString is written like any other text: it empties the field and does not mean that
    // the old text is kept.
    MorvikFontHandler::SetFont(&edit, QString(), FONT_SIZE_SMALL, FONT_PLAIN, FONT_PLAIN);
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(edit.font().pointSize(), 8);
}

} // namespace
