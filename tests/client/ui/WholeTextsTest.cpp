// Every window of the client shows its whole text with the fonts this system
// has: the login window closed and with each option page open, and every
// dialog as its owner fills it. cutTexts finds no text wider or taller than
// its widget and no control reaching outside its parents.
#include "AppTestSupport.h"
#include "CredentialsDialog.h"
#include "CutTexts.h"
#include "DisclaimerDisplayDialog.h"
#include "DisconnectDialog.h"
#include "MorvikCredentialsDialog.h"
#include "MorvikDisclaimerDisplayDialog.h"
#include "MorvikDisconnectDialog.h"
#include "MorvikRoleSelectionDialog.h"
#include "MorvikStatusDialog.h"
#include "MorvikUserMessageDialog.h"
#include "RoleSelectionDialog.h"
#include "StatusDialog.h"
#include "UserMessageDialog.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <filesystem>

using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_morvik::MorvikCredentialsDialog;
using ostrel_dovra_morvik::MorvikRoleSelectionDialog;
using ostrel_dovra_morvik::MorvikStatusDialog;
using ostrel_dovra_morvik::MorvikUserMessageDialog;

namespace {

using TestSupport::showsWholeTexts;

// Shows window and lets its layouts run.
QWidget* shown(QWidget* window)
{
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
    return window;
}

// Caps Lock on in the X server (the program's own) while it lives, so that
// the windows show their Caps Lock hint as they come up; off again after.
class CapsLockOn
{
public:
    CapsLockOn() { UiTest::SetCapsLock(true); }
    ~CapsLockOn() { UiTest::SetCapsLock(false); }
    CapsLockOn(const CapsLockOn&) = delete;
    CapsLockOn& operator=(const CapsLockOn&) = delete;
};

using WholeTexts = UiTest::AppFixture;

TEST_F(WholeTexts, in_the_login_window_and_each_option_page)
{
    REQUIRE_UI_DISPLAY();
    MorvikForm& f = startFilledIn();
    // With Caps Lock on, its hint shows beside the password.
    const CapsLockOn caps;
    EXPECT_TRUE(showsWholeTexts(shown(&f))) << "the login window";
    EXPECT_TRUE(f.textLabel_CapsLock->isVisible()) << "the login window's Caps Lock hint";
    EXPECT_GE(f.width(), 385);

    QTest::mouseClick(f.pushButton_Options, Qt::LeftButton);
    for (QPushButton* tab : {f.pushButton_Options_Display, f.pushButton_Options_Audio, f.pushButton_Options_Keyboard,
                             f.pushButton_Options_Devices, f.pushButton_Options_Timers, f.pushButton_Options_Other}) {
        QTest::mouseClick(tab, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(showsWholeTexts(&f)) << "the page of " << tab->objectName().toStdString();
    }
    EXPECT_EQ(f.height(), 660);
    f.hide();
}

TEST_F(WholeTexts, in_every_dialog)
{
    REQUIRE_UI_DISPLAY();
    installReceiver();
    start();
    const auto statusBefore = UiTest::TopLevels<StatusDialog>();
    MorvikStatusDialog status("Ostrel Tarnix Client");
    status.SetMessage("Connecting to Desk1...");
    StatusDialog* statusForm = UiTest::NewTopLevel(statusBefore);
    ASSERT_NE(statusForm, nullptr);
    EXPECT_TRUE(showsWholeTexts(shown(statusForm))) << "the status window";
    status.Hide();

    const CapsLockOn caps;
    const auto credentialsBefore = UiTest::TopLevels<CredentialsDialog>();
    MorvikCredentialsDialog credentials(nullptr, "Ostrel Tarnix Client", "ACME\\jdoe");
    credentials.SetMessage("Please enter your password for Desk1");
    CredentialsDialog* credentialsForm = UiTest::NewTopLevel(credentialsBefore);
    ASSERT_NE(credentialsForm, nullptr);
    EXPECT_TRUE(showsWholeTexts(shown(credentialsForm))) << "the credentials prompt";
    EXPECT_TRUE(credentialsForm->textLabel_CapsLock->isVisible()) << "the credentials prompt's Caps Lock hint";
    credentialsForm->hide();

    const auto messageBefore = UiTest::TopLevels<UserMessageDialog>();
    MorvikUserMessageDialog message("Ostrel Tarnix Client", nullptr, "A valid Username must be specified");
    UserMessageDialog* messageForm = UiTest::NewTopLevel(messageBefore);
    ASSERT_NE(messageForm, nullptr);
    EXPECT_TRUE(showsWholeTexts(shown(messageForm))) << "the user message";
    messageForm->hide();

    const auto rolesBefore = UiTest::TopLevels<RoleSelectionDialog>();
    MorvikRoleSelectionDialog roles(nullptr, "Ostrel Tarnix Client");
    roles.ClearRoles();
    roles.AddRole({"Nurse", "Ward workstations", "No"});
    roles.AddRole({"Kiosk", "Shared terminal", "Yes"});
    roles.Show();
    RoleSelectionDialog* rolesForm = UiTest::NewTopLevel(rolesBefore);
    ASSERT_NE(rolesForm, nullptr);
    EXPECT_TRUE(showsWholeTexts(shown(rolesForm))) << "the role choice";
    rolesForm->hide();

    // Every choice offered, for one session and for all.
    const int id = addAssignment(CxAssignmentState::Connected, "", {"Restart=On", "Logoff=On", "Powercycle=On"});
    for (int scope : {1, 2}) {
        const auto disconnectBefore = UiTest::TopLevels<DisconnectDialog>();
        MorvikDisconnectDialog disconnect(nullptr, "Ostrel Tarnix Client", &config(), scope, "jdoe", id);
        DisconnectDialog* disconnectForm = UiTest::NewTopLevel(disconnectBefore);
        ASSERT_NE(disconnectForm, nullptr) << scope;
        EXPECT_TRUE(showsWholeTexts(shown(disconnectForm))) << "the disconnect choice for scope " << scope;
        EXPECT_TRUE(disconnectForm->textLabel_CapsLock->isVisible())
            << "the disconnect choice's Caps Lock hint for scope " << scope;
        disconnectForm->hide();
    }
}

TEST_F(WholeTexts, in_the_legal_banner)
{
    // A site's legal banner (PNG bytes under the name the banner looks for),
    // in /opt of the test's own.
    REQUIRE_PRIVATE_FOLDERS(configuration->folders());
    const std::string folder = "/opt/ostreltarnix/site/en_US.UTF-8";
    std::filesystem::create_directories(folder);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(QString::fromStdString(folder + "/disclaimer.gif"), "PNG"));
    const char* lang = std::getenv("LANG");
    const std::string savedLang = lang ? lang : "";
    setenv("LANG", "en_US.UTF-8", 1);
    const auto bannerBefore = UiTest::TopLevels<DisclaimerDisplayDialog>();
    MorvikDisclaimerDisplayDialog banner(nullptr, "Ostrel Tarnix Client", nullptr);
    if (lang)
        setenv("LANG", savedLang.c_str(), 1);
    else
        unsetenv("LANG");
    ASSERT_TRUE(banner.IsDisplayable());
    DisclaimerDisplayDialog* bannerForm = UiTest::NewTopLevel(bannerBefore);
    ASSERT_NE(bannerForm, nullptr);
    EXPECT_TRUE(showsWholeTexts(shown(bannerForm))) << "the legal banner";
    bannerForm->hide();
}

} // namespace
