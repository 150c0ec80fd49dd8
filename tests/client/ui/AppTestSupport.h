#pragma once

// The fixture of the application object's tests: a configuration read from
// empty directories (the test sets its fields), the process's assignment
// queue, the internal settings, and the probes' places
// (rdesktop's folders and /opt of the test's own, where it may install a fake
// rdesktop and a fake receiver; the tests skip where they cannot be had).
// start() makes the application object with the given command line.

#include "AssignmentTestSupport.h"
#include "InstalledApplication.h"
#include "InternalSettings.h"
#include "MorvikApplication.h"
#include "MorvikForm.h"
#include "RdesktopFolders.h"
#include "TempDir.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class MorvikTopLineWidget;
class QMessageBox;

namespace ostrel_dovra_morvik {
class MorvikTopLineDialog;
}

namespace UiTest {

// Answers a message box with its Ok button (a warning box answered any
// other way comes up once more), or accepts it when it has none.
void ClickOk(QMessageBox* box);

// Closes a message box or a user message window, whichever w is; true when
// it was one. For WhenShown.
bool AcceptMessage(QWidget* w);

// The edge strip the application object made at its start (null before).
MorvikTopLineWidget* EdgeStrip();
// The session bar the edge strip made: the one top-level window of its
// class (null before, and while there is more than one).
ostrel_dovra_morvik::MorvikTopLineDialog* SessionBar();

class AppFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An rdesktop that reports version; a receiver start script (both where
    // the client looks for them, in folders of the test's own).
    void installRdesktop(const std::string& version);
    void installReceiver();
    void removeReceiver();

    ostrel_dovra_morvik::MorvikApplication& start(const std::vector<std::string>& arguments = {});
    // Starts with a receiver installed and the login window filled in as a
    // site would (server, user name, domain); returns the window.
    MorvikForm& startFilledIn();
    // The login window the application shows, and its password field.
    MorvikForm& form() { return *TopLevel<MorvikForm>(); }
    QLineEdit* passwordField() { return PasswordField(form()); }
    ostrel_dovra_clientlib::CxConfiguration& config() { return **configuration; }
    ostrel_dovra_clientlib::CxSessionSettings& policy() { return config().m_SessionSettings; }

    // Adds an active assignment in state (1 Connected, 0 Pending, ...) with a
    // role and dynamic policy entries; returns its session id.
    int addAssignment(ostrel_dovra_clientlib::CxAssignmentState state, const std::string& role = std::string(),
                      const std::vector<std::string>& dynamicPolicy = {});

    // Runs the event loop until the next user message window shows; returns
    // its text and closes it ("" when none came).
    std::string nextUserMessage(int timeoutMs = 10000);

    std::unique_ptr<AssignmentTest::TestConfiguration> configuration;
    std::unique_ptr<ClientTest::RdesktopFolders> rdesktopFolders;
    std::unique_ptr<AssignmentTest::RegisteredQueue> queue;
    std::unique_ptr<InternalSettings> settings;
    // Made by start() (or makeApplication), as the process's Qt application.
    std::unique_ptr<ostrel_dovra_morvik::MorvikApplication> app;

    // Ends app as the process ends it, with the edge strip and bar it left
    // behind, so that a test may start a second one.
    void endApplication();

    // Installs app for the process-wide services, as the program does
    // (start() does it).
    void installApplication();

    // Makes app with the command line (its first word the program's name).
    void makeApplication(const std::vector<std::string>& commandLine);

private:
    std::unique_ptr<QtApplicationHandOver> m_handOver;
    std::unique_ptr<InstalledApplication> m_installed;
    std::vector<std::string> m_arguments;
    std::vector<char*> m_argv;
    int m_argc = 0;
};

} // namespace UiTest
