// Pictures of the login window (closed and with its option pages open) and of
// every dialog, as the application and the dialog owners fill them: the
// README's screenshots. They go to MORVIK_SCREENSHOT_DIR when it is set
// (scripts/client-screenshots points it at docs/screenshots, and
// MORVIK_SCREENSHOT_SITE at the site images it makes), else to a temporary
// folder; either way the test checks that each window renders at its size.

#include "AppTestSupport.h"
#include "CredentialsDialog.h"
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

#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>

using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_morvik::MorvikCredentialsDialog;
using ostrel_dovra_morvik::MorvikRoleSelectionDialog;
using ostrel_dovra_morvik::MorvikStatusDialog;
using ostrel_dovra_morvik::MorvikUserMessageDialog;

namespace {

class Screenshots : public UiTest::AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The site images (window icon, banners) the script made, in place of
        // the fixture's empty installation.
        const char* site = std::getenv("MORVIK_SCREENSHOT_SITE");
        if (site && *site) {
            REQUIRE_PRIVATE_FOLDERS(configuration->folders());
            ASSERT_TRUE(configuration->folders().ShowFolder(site, "/opt/ostreltarnix"));
        }
        const char* chosen = std::getenv("MORVIK_SCREENSHOT_DIR");
        m_dir = QString::fromLocal8Bit(chosen && *chosen ? chosen : m_fallback.path().c_str());
    }

    // Shows window, saves its picture as name.png and checks it has the
    // window's size.
    void shoot(QWidget* window, const char* name)
    {
        ASSERT_NE(window, nullptr) << name;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << name;
        QCoreApplication::processEvents();
        const QPixmap picture = window->grab();
        EXPECT_EQ(picture.size(), window->size()) << name;
        EXPECT_TRUE(picture.save(m_dir + "/" + name + ".png")) << name;
    }

private:
    TestSupport::TempDir m_fallback;
    QString m_dir;
};

TEST_F(Screenshots, login_window_its_option_pages_and_every_dialog)
{
    REQUIRE_UI_DISPLAY();
    MorvikForm& f = startFilledIn();
    f.move(0, 0);
    shoot(&f, "client-login");
    QTest::mouseClick(f.pushButton_Options, Qt::LeftButton);
    const std::pair<QPushButton*, const char*> tabs[] = {
        {f.pushButton_Options_Display, "client-options-display"}, {f.pushButton_Options_Audio, "client-options-audio"},
        {f.pushButton_Options_Keyboard, "client-options-keyboard"},
        {f.pushButton_Options_Devices, "client-options-devices"}, {f.pushButton_Options_Timers, "client-options-timers"},
        {f.pushButton_Options_Other, "client-options-other"}};
    for (const auto& [button, name] : tabs) {
        QTest::mouseClick(button, Qt::LeftButton);
        shoot(&f, name);
    }
    f.hide();

    const auto statusBefore = UiTest::TopLevels<StatusDialog>();
    MorvikStatusDialog status("Ostrel Tarnix Client");
    status.SetMessage("Connecting to Desk1...");
    shoot(UiTest::NewTopLevel(statusBefore), "client-status");
    status.Hide();

    const auto credentialsBefore = UiTest::TopLevels<CredentialsDialog>();
    MorvikCredentialsDialog credentials(nullptr, "Ostrel Tarnix Client", "ACME\\jdoe");
    credentials.SetMessage("Please enter your password for Desk1");
    shoot(UiTest::NewTopLevel(credentialsBefore), "client-credentials");
    UiTest::NewTopLevel(credentialsBefore)->hide();

    const auto messageBefore = UiTest::TopLevels<UserMessageDialog>();
    MorvikUserMessageDialog message("Ostrel Tarnix Client", nullptr,
                                    "A valid Username must be specified");
    shoot(UiTest::NewTopLevel(messageBefore), "client-message");
    UiTest::NewTopLevel(messageBefore)->hide();

    const auto rolesBefore = UiTest::TopLevels<RoleSelectionDialog>();
    MorvikRoleSelectionDialog roles(nullptr, "Ostrel Tarnix Client");
    roles.ClearRoles();
    roles.AddRole({"Nurse", "Ward workstations", "No"});
    roles.AddRole({"Doctor", "Wards and imaging", "No"});
    roles.AddRole({"Kiosk", "Shared terminal", "Yes"});
    roles.Show();
    RoleSelectionDialog* rolesForm = UiTest::NewTopLevel(rolesBefore);
    ASSERT_NE(rolesForm, nullptr);
    QTreeWidget* list = rolesForm->listView_RoleSelection;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    shoot(rolesForm, "client-roles");
    rolesForm->hide();

    const int id = addAssignment(CxAssignmentState::Connected, "", {"Restart=On", "Logoff=On"});
    const auto disconnectBefore = UiTest::TopLevels<DisconnectDialog>();
    MorvikDisconnectDialog disconnect(nullptr, "Ostrel Tarnix Client", &config(), 1, "jdoe", id);
    shoot(UiTest::NewTopLevel(disconnectBefore), "client-disconnect");
    UiTest::NewTopLevel(disconnectBefore)->hide();

    // The legal banner, when the site images hold one.
    const auto bannerBefore = UiTest::TopLevels<DisclaimerDisplayDialog>();
    MorvikDisclaimerDisplayDialog banner(nullptr, "Ostrel Tarnix Client", nullptr);
    if (banner.IsDisplayable()) {
        shoot(UiTest::NewTopLevel(bannerBefore), "client-banner");
        UiTest::NewTopLevel(bannerBefore)->hide();
    }
}

} // namespace
