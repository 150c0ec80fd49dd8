// A user's whole road through the client: the login window filled in and
// Connect pressed; the application's own connection manager asks the test
// allocation service (https on loopback) for the user's desktop, and the real
// launchers run it in build/bin/tralvic against the loopback test sender
// with the password typed. While the session runs the login window is
// hidden; when the user's session ends, the receiver goes and the login
// window comes back.

#include "AssignedDesk.h"
#include "AssignmentTestSupport.h"
#include "ConnectionManager.h"
#include "CxPasswordHelper.h"
#include "CxProcess.h"
#include "CxSessionIdSingleton.h"
#include "GlobalServices.h"
#include "InstalledApplication.h"
#include "LaunchTestSupport.h"
#include "LumoProcessSingleton.h"
#include "MorvikApplication.h"
#include "MorvikForm.h"
#include "UiTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxPasswordHelper;
using ostrel_dovra_clientlib::CxProcess;
using ostrel_dovra_clientlib::CxSessionIdSingleton;
using ostrel_dovra_morvik::MorvikApplication;

namespace {

TEST(LoginEndToEnd, connect_in_the_login_window_runs_the_desktop_in_the_receiver_until_it_ends)
{
    REQUIRE_UI_DISPLAY();
    AssignmentTest::TestConfiguration configuration;
    LaunchTest::RegisteredQueue queue;
    LaunchTest::SysLogCapture sysLog;
    LaunchTest::ReceiverInstall install;
    install.UseRealReceiver(getenv("DISPLAY"));
    REQUIRE_PRIVATE_FOLDERS(install);
    CxPasswordHelper::GetInstance()->Reset();
    CxSessionIdSingleton::Reset();

    LaunchTest::AssignedDesk desk("alice@corp", "alice-pw-1");
    const std::string address = desk.Address();
    configuration->CertificateAuthorityFile = LaunchTest::AssignedDesk::CertificateAuthorityFile();

    char name[] = "morvik";
    char* argv[] = {name, nullptr};
    int argc = 1;
    UiTest::QtApplicationHandOver handOver;
    MorvikApplication app(argc, argv, configuration.get());
    LaunchTest::ConnectionThreadsEnd threadsEnd;
    UiTest::InstalledApplication installed(app);
    _g_SetApplication(&installed);
    QSignalSpy visible(&app, &MorvikApplication::signalSetIsMainUiVisible);

    // The user fills in the login window and presses Connect.
    MorvikForm* shown = UiTest::TopLevel<MorvikForm>();
    ASSERT_NE(shown, nullptr);
    MorvikForm& form = *shown;
    QLineEdit* password = UiTest::PasswordField(form);
    ASSERT_NE(password, nullptr);
    form.show();
    form.comboBox_TarnixServer->setCurrentText(QString::fromStdString(desk.ServiceUrl()));
    QTest::keyClicks(form.lineEdit_UserName, "alice@corp");
    QTest::keyClicks(password, "alice-pw-1");
    QTest::mouseClick(form.pushButton_Connect, Qt::LeftButton);
    EXPECT_TRUE(UiTest::WaitFor([&] { return password->text().isEmpty(); }))
        << "the password is wiped once the request started";

    CxAssignmentQueue* q = CxAssignmentQueue::Instance();
    ASSERT_TRUE(UiTest::WaitFor([&] { return q->HasConnectedAssignment(); }, 90000))
        << ::testing::PrintToString(sysLog.Lines()) << install.Runs()
        << TestSupport::readFile(install.root().path() + "/home/.vadidurarizu/tralvic/lumo.log");
    EXPECT_EQ(configuration->m_SessionSettings.Protocol, 3) << "the receiver is installed";
    EXPECT_FALSE(form.isVisible()) << "the login window is hidden while the session runs";
    ASSERT_GE(visible.count(), 1);
    EXPECT_FALSE(visible.at(0).at(0).toBool());
    CxAssignment running;
    for (int id = 0; id < 4 && running.m_SessionId < 0; ++id)
        if (q->IsAssignmentConnected(id))
            running = q->GetAssignment(id);
    EXPECT_EQ(running.m_FriendlyName, "Desk1");
    EXPECT_TRUE(sysLog.Has("ALERT: Connection attempt SUCCEEDED [" + std::to_string(running.m_SessionId) + " - " +
                           address + "]"));
    EXPECT_EQ(LaunchTest::ReceiverInstall::ArgvLines(install.Runs()).size(), 1u);

    // The session ends; it was the last, so the receiver goes and the login
    // window comes back for the next user.
    const int pid = LumoProcessSingleton::GetInstance()->GetPid();
    q->SetAssignmentDisconnected(running.m_SessionId);
    EXPECT_TRUE(UiTest::WaitFor([&] { return LumoProcessSingleton::IsSessionCountZero() && kill(pid, 0) != 0; },
                                60000));
    EXPECT_TRUE(UiTest::WaitFor([&] { return form.isVisible(); }, 30000));
    EXPECT_TRUE(visible.last().at(0).toBool());
    EXPECT_TRUE(form.lineEdit_UserName->isEnabled());
    _g_SetApplication(nullptr);
}

} // namespace
