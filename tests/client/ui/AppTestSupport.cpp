#include "AppTestSupport.h"

#include "ConnectionGlobals.h"
#include "CxPasswordHelper.h"
#include "GlobalServices.h"
#include "UserMessageDialog.h"

#include <QApplication>
#include <QLabel>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace UiTest {

namespace {

void writeScript(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
    chmod(path.c_str(), 0755);
}

} // namespace

void ClickOk(QMessageBox* box)
{
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->click();
    else
        box->accept();
}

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
    queue = std::make_unique<AssignmentTest::RegisteredQueue>();
    mkdir(tools.file("bin").c_str(), 0755);
    mkdir(tools.file("opt").c_str(), 0755);
    setenv("MORVIK_RDESKTOP_DIRS", tools.file("bin").c_str(), 1);
    setenv("MORVIK_OPT_DIR", tools.file("opt").c_str(), 1);
    settings = std::make_unique<InternalSettings>();
    _g_SetInternalSettings(settings.get());
    CxPasswordHelper::GetInstance()->Reset();
    g_SelectedProtocol = 0;
    ClearLogs();
}

void AppFixture::TearDown()
{
    _g_SetApplication(nullptr);
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _g_SetInternalSettings(nullptr);
    settings.reset();
    queue.reset();
    configuration.reset();
    unsetenv("MORVIK_RDESKTOP_DIRS");
    unsetenv("MORVIK_OPT_DIR");
    _g_SetForcedRole(QString());
    _g_SetConnectionRole(QString());
}

void AppFixture::installRdesktop(const std::string& version)
{
    writeScript(tools.file("bin/rdesktop"), "#!/bin/sh\necho 'rdesktop: A Remote Desktop Protocol client.'\n"
                                            "echo 'Version " + version + ". Copyright (C) 1999-2008 Matthew Chapman.'\n"
                                            "exit 1\n");
}

void AppFixture::installReceiver()
{
    const std::string dir = tools.file("opt/vadidurarizu/tralvic");
    EXPECT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
    writeScript(dir + "/tralvic.sh", "#!/bin/sh\nexit 0\n");
}

void AppFixture::removeReceiver()
{
    std::remove(tools.file("opt/vadidurarizu/tralvic/tralvic.sh").c_str());
}

MorvikApplication& AppFixture::start(const std::vector<std::string>& arguments)
{
    m_arguments = {"morvik"};
    m_arguments.insert(m_arguments.end(), arguments.begin(), arguments.end());
    m_argv.clear();
    for (std::string& argument : m_arguments)
        m_argv.push_back(argument.data());
    m_argv.push_back(nullptr);
    app = std::make_unique<MorvikApplication>(static_cast<int>(m_arguments.size()), m_argv.data(), &config(),
                                              launchers);
    _g_SetApplication(app.get());
    return *app;
}

MorvikForm& AppFixture::startFilledIn()
{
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
    const CxAssignment taken = (*queue)->TakeNextPendingAssignment();
    switch (state) {
    case CxAssignmentState::Connected:
        (*queue)->SetAssignmentConnected(taken.m_SessionId);
        break;
    case CxAssignmentState::Disconnected:
        (*queue)->SetAssignmentDisconnected(taken.m_SessionId);
        break;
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
        text = form->textLabel_Message->text().toStdString();
        QTest::mouseClick(form->pushButton_Ok, Qt::LeftButton);
        return true;
    });
    WaitFor([&] { return close.done(); }, timeoutMs);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace UiTest
