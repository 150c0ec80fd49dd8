/*
 * Sets up the process-wide state the client works with, builds the application object on top of
 * it, and takes both down again. SetUp() publishes the settings and the queue before a test makes
 * an application; start() then goes through makeApplication() and installApplication(). TearDown()
 * ends the application first and releases what it used afterwards. The free functions find the
 * top-level windows an application made and answer message windows, which lets a test get past a
 * modal one.
 */
#include "AppTestSupport.h"

#include "ConnectionGlobals.h"
#include "CxPasswordHelper.h"
#include "GlobalServices.h"
#include "MorvikTopLineDialog.h"
#include "MorvikTopLineWidget.h"
#include "UserMessageDialog.h"

#include <QApplication>
#include <QLabel>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxPasswordHelper;
using ostrel_dovra_morvik::MorvikApplication;
using ostrel_dovra_morvik::MorvikTopLineDialog;

namespace UiTest {

void ClickOk(QMessageBox* box)
{
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->click();
    else
        box->accept();
}

// False leaves the window untouched, so a WhenShown callback can pass over windows of other kinds.
bool AcceptMessage(QWidget* w)
{
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        ClickOk(box);
        return true;
    }
    if (auto* form = qobject_cast<UserMessageDialog*>(w)) {
        QTest::mouseClick(form->pushButton_Ok, Qt::LeftButton);
        return true;
    }
    return false;
}

void AppFixture::SetUp()
{
    REQUIRE_UI_DISPLAY();
    configuration = std::make_unique<AssignmentTest::TestConfiguration>();
    // The probes look at the machine's rdesktop folders and /opt: folders of
    // the test's own there, with no rdesktop and no receiver in them.
    REQUIRE_PRIVATE_FOLDERS(configuration->folders());
    rdesktopFolders = std::make_unique<ClientTest::RdesktopFolders>();
    REQUIRE_PRIVATE_FOLDERS(*rdesktopFolders);
    // Removes a receiver left by an earlier test. This has to follow the folder checks above,
    // since before them /opt could be the machine's own.
    for (const char* base : {"/opt/vadidurarizu-5", "/opt/vadidurarizu-4", "/opt/vadidurarizu"})
        std::filesystem::remove_all(base);
    queue = std::make_unique<AssignmentTest::RegisteredQueue>();
    settings = std::make_unique<InternalSettings>();
    // The global takes a plain pointer while the fixture keeps ownership, so TearDown() clears it
    // before it frees the settings.
    _g_SetInternalSettings(settings.get());
    CxPasswordHelper::GetInstance()->Reset();
    g_SelectedProtocol = 0;
    ClearLogs();
}

MorvikTopLineWidget* EdgeStrip()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* strip = qobject_cast<MorvikTopLineWidget*>(w))
            return strip;
    return nullptr;
}

MorvikTopLineDialog* SessionBar()
{
    const QList<MorvikTopLineDialog*> bars = TopLevels<MorvikTopLineDialog>();
    return bars.size() == 1 ? bars.front() : nullptr;
}

void AppFixture::endApplication()
{
    // The application never deletes its edge strip and the bar: the next
    // application makes its own.
    qDeleteAll(TopLevels<MorvikTopLineDialog>());
    // The strips are listed after the bars are gone, so the list can't hold a pointer to a window
    // already deleted.
    qDeleteAll(TopLevels<MorvikTopLineWidget>());
    // The global points into m_installed and is cleared before that object goes; m_installed in
    // turn refers to app, which goes last.
    _g_SetApplication(nullptr);
    m_installed.reset();
    // Objects handed to deleteLater() are deleted here, while the application object still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app.reset();
}

void AppFixture::TearDown()
{
    // Also runs after a test that ended its application itself or that SetUp() skipped; resetting
    // an empty pointer does nothing.
    endApplication();
    m_handOver.reset();
    _g_SetInternalSettings(nullptr);
    settings.reset();
    queue.reset();
    rdesktopFolders.reset();
    configuration.reset();
    _g_SetForcedRole(QString());
    _g_SetConnectionRole(QString());
}

void AppFixture::installRdesktop(const std::string& version)
{
    // The version is spliced into a single-quoted shell string, so it must not hold a single
    // quote. "1.6.0" prints "Version 1.6.0." and the rest of the line, and the script exits with
    // 1.
    rdesktopFolders->Install("/usr/bin", "#!/bin/sh\necho 'rdesktop: A Remote Desktop Protocol client.'\n"
                                         "echo 'Version " + version + ". Copyright (C) 1999-2008 Matthew Chapman.'\n"
                                         "exit 1\n");
}

void AppFixture::installReceiver()
{
    ClientTest::PrivateFolders::Write("/opt/vadidurarizu/tralvic/tralvic.sh", "#!/bin/sh\nexit 0\n", true);
}

void AppFixture::removeReceiver()
{
    std::remove("/opt/vadidurarizu/tralvic/tralvic.sh");
}

void AppFixture::makeApplication(const std::vector<std::string>& commandLine)
{
    // Qt keeps using argc and argv as long as the application lives, so the strings, the pointers
    // and the count are members. The pointers are taken once the string vector is complete, as
    // growing it could move the strings.
    m_arguments = commandLine;
    m_argv.clear();
    for (std::string& argument : m_arguments)
        m_argv.push_back(argument.data());
    // The closing null is not counted: {"morvik", "-x"} gives three pointers and a count of 2.
    m_argv.push_back(nullptr);
    m_argc = static_cast<int>(m_arguments.size());
    // A test may make a second application once it deleted the first.
    m_handOver.reset();
    // The reset above ends the old hand-over before the new one is built; make_unique alone would
    // have both alive for a moment.
    m_handOver = std::make_unique<QtApplicationHandOver>();
    app = std::make_unique<MorvikApplication>(m_argc, m_argv.data(), &config());
}

MorvikApplication& AppFixture::start(const std::vector<std::string>& arguments)
{
    std::vector<std::string> commandLine = {"morvik"};
    commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    makeApplication(commandLine);
    installApplication();
    return *app;
}

void AppFixture::installApplication()
{
    m_installed = std::make_unique<InstalledApplication>(*app);
    _g_SetApplication(m_installed.get());
}

MorvikForm& AppFixture::startFilledIn()
{
    // The receiver and the configuration come before start(), which hands the configuration to the
    // application's constructor.
    installReceiver();
    config().Gateways = {"https://tarnix.example.net"};
    config().DefaultUsername = "jdoe";
    config().DefaultDomain = "ACME";
    config().EnableDomain = 1;
    start();
    return form();
}

int AppFixture::addAssignment(CxAssignmentState state, const std::string& role,
                              const std::vector<std::string>& dynamicPolicy)
{
    CxAssignment a;
    a.m_Name = a.m_Hostname = a.m_FriendlyName = "host-" + std::to_string(rand() % 100000);
    a.m_Address = "192.0.2.7";
    a.m_AssignmentRole = role;
    a.m_DynamicPolicy = dynamicPolicy;
    (*queue)->AddPendingAssignment(a, 3);
    // Taking the assignment at once leaves no pending one behind for the next call to pick up. The
    // session id comes from what the queue hands back, not from the local a.
    const CxAssignment taken = (*queue)->TakeNextPendingAssignment();
    switch (state) {
    case CxAssignmentState::Connected:
        (*queue)->SetAssignmentConnected(taken.m_SessionId);
        break;
    case CxAssignmentState::Disconnected:
        (*queue)->SetAssignmentDisconnected(taken.m_SessionId);
        break;
    // Any other state, Pending included, stays as the taking left it.
    default:
        break;
    }
    return taken.m_SessionId;
}

std::string AppFixture::nextUserMessage(int timeoutMs)
{
    std::string text;
    WhenShown close([&](QWidget* w) {
        auto* form = qobject_cast<UserMessageDialog*>(w);
        if (!form)
            return false;
        // The text is read before the click, which closes the window.
        text = form->textLabel_Message->text().toStdString();
        QTest::mouseClick(form->pushButton_Ok, Qt::LeftButton);
        return true;
    });
    // On a timeout text is still empty, so the loop below is skipped and "" goes back.
    WaitFor([&] { return close.done(); }, timeoutMs);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace UiTest
