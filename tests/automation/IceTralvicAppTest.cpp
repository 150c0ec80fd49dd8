// The automation application servant called through its proxy over Ice on
// loopback: the settings singly (every refusal arriving as the
// IIceInvalidArgumentException the two operations declare, with the table
// unchanged) and through files, the operations that need Start, and OnExit to
// the controlling program's handler.

#include "AutomationControls.h"
#include "Globals.h"
#include "HangWatch.h"
#include "IceTralvicApp.h"
#include "IdleApplication.h"
#include "LogCapture.h"
#include "Singleton.h"
#include "TempDir.h"
#include "TestCommunicator.h"
#include "TestController.h"
#include "UserProperties.h"

#include <Ice/Communicator.h>
#include <Ice/ObjectAdapter.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Settings = ZyrUtilities::Singleton<Receiver::UserProperties>;
using AutomationTest::EventLog;
using TestSupport::Transport;

// A setting outside the catalogue: SetUp adds it to the table for each test and it goes with the
// table in TearDown.
const char kReadOnly[] = "Tralvic.Test.ReadOnly";

// Every name and value text of the settings table.
std::map<std::string, std::string> snapshot()
{
    // Holds copies of the texts, so a snapshot taken before a call stays as it was while the table
    // changes. The map sorts by name, which the save test relies on for its expected order.
    std::map<std::string, std::string> all;
    for (const auto& entry : *Settings::Instance())
        all[entry.first] = entry.second->valueText();
    return all;
}

// Servant and settings table live in the test's own process. Tests act through the proxy app and
// check through value() and snapshot(), which look straight into the table, so what an operation
// reports can be compared with what is really stored.
class AppServant : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The flag is static and outlives a test. It has to be false here, or the operations that
        // need Start would not be pending at the beginning of the next test.
        Receiver::AutomationControls::m_isAppConnected = false;
        // A setting whose own flag forbids changes; the table owns it.
        Settings::Instance()->add(new ZyrUtilities::QProperty(
            kReadOnly, "fixed", ZyrUtilities::Property::String, false, false));
        adapter = communicator.get()->createObjectAdapterWithEndpoints(
            "Automation", communicator.loopbackEndpoints());
        adapter->activate();
        // The servant gets a fresh identity, known only from the proxy returned here. The
        // unchecked cast makes no remote call; the type is known from the servant just created.
        app = ZyrTralvic::IIceAppPrx::uncheckedCast(
            adapter->addWithUUID(new ZyrTralvic::IceTralvicApp(adapter, application)));
    }

    void TearDown() override
    {
        // Goes first: destroy waits for running dispatches to finish, so none can still be using
        // the settings table when the next line takes it down.
        adapter->destroy();
        Settings::destroy(); // the next test starts from the catalogue
        Receiver::AutomationControls::m_isAppConnected = false;
    }

    // Bypasses GetProperty and its refusals, so a stored session password can be looked at too.
    // The name has to be one the table holds, as the result is dereferenced straight away.
    std::string value(const std::string& name) { return Settings::Instance()->getProperty(name)->valueText(); }

    // Members are destroyed in reverse order: declared first, the capture outlives the
    // communicator and the application.
    TestSupport::LogCapture log{5};
    TestSupport::TestCommunicator communicator;
    TestSupport::IdleApplication application;
    Ice::ObjectAdapterPtr adapter;
    ZyrTralvic::IIceAppPrx app;
};

TEST_F(AppServant, reads_and_writes_settings_and_creates_per_session_ones)
{
    std::string value;
    // Compared with the table's own text rather than a fixed one, so the check does not depend on
    // the default.
    app->GetProperty("Tralvic.Audio.IsEnabled", value);
    EXPECT_EQ(value, Settings::Instance()->getProperty("Tralvic.Audio.IsEnabled")->valueText());

    struct Write
    {
        const char* name;
        const char* value;
    };
    const Write writes[] = {
        {"Tralvic.Audio.IsEnabled", "0"},
        {"Tralvic.Experience.MinImageQuality", "55"},
        {"Tralvic.Session.2.Hostname", "sender.example"}, // created on first use
        {"Tralvic.Session.2.Clipboard.IsEnabled", "1"},
    };
    for (const Write& w : writes) {
        app->SetProperty(w.name, w.value);
        // Read back through the proxy into the same variable each round; the text has to return
        // exactly as it was written.
        app->GetProperty(w.name, value);
        EXPECT_EQ(value, w.value) << w.name;
    }
    // A setting whose own flag forbids changes only greys out its widgets.
    app->GetProperty(kReadOnly, value);
    EXPECT_EQ(value, "fixed");
    app->SetProperty(kReadOnly, "changed");
    app->GetProperty(kReadOnly, value);
    EXPECT_EQ(value, "changed");
}

TEST_F(AppServant, refusals_arrive_as_invalid_arguments_and_change_nothing)
{
    // The flag write picks the operation; a read case does not use value. The text in what only
    // labels a failure.
    struct Case
    {
        const char* what;
        bool write;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"read_unknown_name", false, "Tralvic.No.Such.Setting", ""},
        {"read_without_prefix", false, "Audio.IsEnabled", ""},
        {"read_session_password", false, "Tralvic.Session.1.Password", ""},
        {"boolean_not_0_or_1", true, "Tralvic.Audio.IsEnabled", "yes"},
        {"integer_not_a_number", true, "Tralvic.Experience.MinImageQuality", "fast"},
        {"new_per_session_boolean_not_0_or_1", true, "Tralvic.Session.3.Clipboard.IsEnabled", "on"},
    };
    // Taken once, before the first case. Since names are compared as well as values, a refused
    // write to Tralvic.Session.3 that still left a new entry behind would show up.
    const std::map<std::string, std::string> before = snapshot();
    for (const Case& c : cases) {
        // The order of the handlers matters: the first two types both derive from Ice::Exception,
        // so the general one has to come last. A user exception the operation does not declare
        // reaches the client as UnknownUserException, which is why that one is told apart.
        try {
            std::string value;
            if (c.write)
                app->SetProperty(c.name, c.value);
            else
                app->GetProperty(c.name, value);
            ADD_FAILURE() << c.what << ": no refusal";
        } catch (const ZyrTralvic::IIceInvalidArgumentException&) {
        } catch (const Ice::UnknownUserException& e) {
            ADD_FAILURE() << c.what << ": an exception the operation does not declare: " << e.unknown;
        } catch (const Ice::Exception& e) {
            ADD_FAILURE() << c.what << ": " << e.ice_id();
        }
        // Checked inside the loop, so a change is reported under the case that made it.
        EXPECT_EQ(snapshot(), before) << c.what;
    }
}

TEST_F(AppServant, session_passwords_can_be_written_but_never_read_back)
{
    // A settings file leaves them out; so does the automation interface.
    app->SetProperty("Tralvic.Session.1.Password", "stored-form");
    EXPECT_EQ(value("Tralvic.Session.1.Password"), "stored-form");
    // An out parameter is not assigned when the call throws, so this text must still be there
    // afterwards; anything else would mean that a value came through with the refusal.
    std::string read = "untouched";
    EXPECT_THROW(app->GetProperty("Tralvic.Session.1.Password", read), ZyrTralvic::IIceInvalidArgumentException);
    EXPECT_EQ(read, "untouched");
    EXPECT_TRUE(log.contains("WARN  - IceTralvicApp::GetProperty() refuses Tralvic.Session.1.Password")) << log.text();

    // Its neighbour stays readable.
    app->SetProperty("Tralvic.Session.1.PasswordFormat", "XOR");
    // This name begins with the refused one. A refusal that compared only the beginning of the
    // name would wrongly catch it.
    app->GetProperty("Tralvic.Session.1.PasswordFormat", read);
    EXPECT_EQ(read, "XOR");
}

TEST_F(AppServant, writing_an_unknown_name_is_ignored)
{
    // Controlling programs pass settings of other products through; they change
    // nothing here and are no error.
    const std::map<std::string, std::string> before = snapshot();
    // Reading this same name is refused as an invalid argument; writing it has to pass without an
    // exception and without creating an entry.
    EXPECT_NO_THROW(app->SetProperty("Tralvic.No.Such.Setting", "1"));
    EXPECT_NO_THROW(app->SetProperty("Tralsend.Audio.IsEnabled", "0"));
    EXPECT_EQ(snapshot(), before);
}

// ---- Settings files ----

TEST_F(AppServant, load_applies_the_lines_a_setting_takes_and_logs_and_skips_the_others)
{
    TestSupport::TempDir dir;
    // Remembered because the line with "fast" must leave the setting at whatever it was before the
    // load.
    const std::string quality = value("Tralvic.Experience.MinImageQuality");
    // The five lines in turn: a valid value, taken; a value that is no number, logged and skipped;
    // a commented line, ignored; a leading dash, which does not keep the per-session setting from
    // being created; and an unknown name, which stops nothing.
    const std::string file = dir.write("settings", "Tralvic.Audio.IsEnabled=0\n"
                                                   "Tralvic.Experience.MinImageQuality=fast\n"
                                                   "# Tralvic.Clipboard.IsEnabled=0\n"
                                                   "-Tralvic.Session.4.Hostname=sender4\n"
                                                   "Tralvic.No.Such.Setting=1\n");
    app->LoadProperties(file);
    EXPECT_EQ(value("Tralvic.Audio.IsEnabled"), "0");
    EXPECT_EQ(value("Tralvic.Experience.MinImageQuality"), quality);
    EXPECT_EQ(value("Tralvic.Session.4.Hostname"), "sender4");
    // Had the commented line been applied, this would be "0".
    EXPECT_EQ(value("Tralvic.Clipboard.IsEnabled"), "1");
    EXPECT_TRUE(log.contains("ERROR - UserProperties::parseProperty: Invalid property value!")) << log.text();

    const std::map<std::string, std::string> before = snapshot();
    // A missing file is only logged: the caller gets no exception and the table stays as the first
    // load left it.
    EXPECT_NO_THROW(app->LoadProperties(dir.file("missing")));
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(log.contains("Properties::load - config file " + dir.file("missing") + " doesn't exist"));
}

// A pipe named as the settings file would hold the dispatch thread until a
// writer came (for good, when none does): it is refused, and the call ends.
TEST_F(AppServant, load_of_a_pipe_ends_at_once_and_changes_nothing)
{
    TestSupport::TempDir dir;
    const std::string pipe = dir.file("settings");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::map<std::string, std::string> before = snapshot();
    {
        // The inner block ends the watch right after the call, so it covers the load alone and not
        // the checks that follow.
        TestSupport::HangWatch watch("LoadProperties of a pipe");
        EXPECT_NO_THROW(app->LoadProperties(pipe));
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(log.contains("ERROR - Properties::load - config file " + pipe + " is not a regular file"))
        << log.text();
}

TEST_F(AppServant, save_writes_every_setting_in_name_order_but_the_passwords_for_its_owner_only)
{
    TestSupport::TempDir dir;
    app->SetProperty("Tralvic.Session.2.Username", "alice");
    app->SetProperty("Tralvic.Session.2.Password", "pass-word-2");
    const std::string file = dir.file("saved");
    app->SaveProperties(file);

    // Built from the table itself, so a setting added to the catalogue is expected in the file
    // without a change here.
    std::vector<std::string> expected;
    for (const auto& entry : snapshot())
        if (entry.first != "Tralvic.Session.2.Password")
            expected.push_back(entry.first + "=" + entry.second);
    const std::string text = TestSupport::readFile(file);
    std::vector<std::string> lines;
    // Takes only text that ends in a newline: "a=1\nb=2\n" gives "a=1" (at 0, end 3) and "b=2" (at
    // 4, end 7), then the search from 8 finds nothing and the loop ends. A last line without its
    // newline would be missing from lines and fail the comparison.
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    EXPECT_EQ(lines, expected); // the snapshot is in name order
    EXPECT_EQ(text.find("pass-word-2"), std::string::npos);
    struct stat info = {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // What was saved comes back.
    app->SetProperty("Tralvic.Audio.IsEnabled", value("Tralvic.Audio.IsEnabled") == "1" ? "0" : "1");
    // One setting was flipped just before, so a load that did nothing would be noticed in the loop
    // below.
    app->LoadProperties(file);
    // Split at the first equals sign, so a value that contains one stays whole: "a=b=c" is the
    // name "a" with the value "b=c".
    for (const std::string& line : expected)
        EXPECT_EQ(line.substr(line.find('=') + 1), value(line.substr(0, line.find('=')))) << line;

    // A file that cannot be created is no error for the caller either.
    EXPECT_NO_THROW(app->SaveProperties(dir.file("no-such-folder/saved")));
}

// ---- Start, Stop and the event handler ----

TEST_F(AppServant, before_start_the_operations_that_need_a_running_receiver_are_pending)
{
    ZyrTralvic::IIceSessionPrx session;
    ZyrTralvic::IIceControlPanelPrx panel;
    EXPECT_THROW(app->Stop(), ZyrTralvic::IIcePendingException);
    EXPECT_THROW(app->CreateReceiverSession(session), ZyrTralvic::IIcePendingException);
    EXPECT_THROW(app->CreateControlPanel(panel), ZyrTralvic::IIcePendingException);
    // The two refusals differ in the log: a session asked for too early leaves no line, a control
    // panel does.
    EXPECT_FALSE(log.contains("CreateReceiverSession"));
    EXPECT_TRUE(log.contains("ERROR - IceTralvicApp::CreateControlPanel: Not connected!"));

    // What works before Start.
    std::string version;
    app->GetVersion(version);
    EXPECT_EQ(version, "Version 5.4.5");
    // The flag is global to the process, so it is put back after the check; otherwise later tests
    // would find the splash turned off.
    const bool splash = Receiver::Globals::isShowSplash;
    app->DisableSplash();
    EXPECT_FALSE(Receiver::Globals::isShowSplash);
    Receiver::Globals::isShowSplash = splash;

    app->Start();
    app->Start(); // again: nothing more
    EXPECT_TRUE(Receiver::AutomationControls::m_isAppConnected);
}

TEST_F(AppServant, stop_tells_the_latest_handler_before_it_returns_and_no_removed_one)
{
    AutomationTest::TestController controller(Transport::Tcp);
    EventLog first;
    EventLog second;
    // Starts as true, so the false expected next can only come from the call.
    bool installed = true;
    app->IsEventHandlerInstalled(installed);
    EXPECT_FALSE(installed);
    EXPECT_THROW(app->RemoveEventHandler(), ZyrTralvic::IIceFailedException);
    EXPECT_THROW(app->AddEventHandler(nullptr), ZyrTralvic::IIceInvalidArgumentException);

    app->AddEventHandler(controller.appEvents(first));
    // Takes the place of the first handler instead of joining it: after Stop only the second has a
    // line.
    app->AddEventHandler(controller.appEvents(second));
    // A null handler is refused without removing the one installed, as the next query shows.
    EXPECT_THROW(app->AddEventHandler(nullptr), ZyrTralvic::IIceInvalidArgumentException);
    app->IsEventHandlerInstalled(installed);
    EXPECT_TRUE(installed);
    app->Start();
    app->Stop();
    // Read without waiting: OnExit has to arrive before Stop returns.
    EXPECT_EQ(second.lines(), std::vector<std::string>{"OnExit"});
    EXPECT_TRUE(first.lines().empty());

    app->RemoveEventHandler();
    app->IsEventHandlerInstalled(installed);
    EXPECT_FALSE(installed);
    EXPECT_THROW(app->RemoveEventHandler(), ZyrTralvic::IIceFailedException);
    // Stop can be called again without a new Start and is not pending. The count stays at 1
    // because the handler was removed.
    app->Stop();
    EXPECT_EQ(second.lines().size(), 1u);
}

TEST_F(AppServant, stop_goes_on_without_a_word_when_the_handler_has_gone)
{
    AutomationTest::TestController controller(Transport::Tcp);
    EventLog events;
    app->AddEventHandler(controller.appEvents(events));
    // The handler stays installed in the servant, so Stop still tries to tell it, now with nobody
    // there to answer.
    controller.disappear();
    app->Start();
    int exits = 0;
    struct ExitCounter
    {
        void onExit() { ++*count; }
        int* count;
    } counter{&exits};
    ZyrUtils::CSlot<ExitCounter> slot(&counter, &ExitCounter::onExit);
    ZyrUtils::Connect(application.m_signalExit, slot);
    EXPECT_NO_THROW(app->Stop());
    // Exactly one: the failed call to the handler neither keeps the application's exit signal from
    // being sent nor has it sent twice.
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(log.contains("IceTralvicApp")) << log.text();
}

// The browser the Help button starts and the file the log is written to are
// the controlling program's to name, as any other setting: also a log file
// when the receiver runs without a home directory (as the client starts it),
// where the default one cannot be made.
TEST_F(AppServant, browser_and_log_file_from_a_controlling_program_are_taken_as_given)
{
    TestSupport::TempDir elsewhere;
    const char* home = std::getenv("HOME");
    // Copied before the variable is unset, since the pointer from getenv may not stay valid after
    // that.
    const std::string savedHome = home ? home : "";
    ::unsetenv("HOME");
    const std::string logFile = elsewhere.file("lumo.log");
    EXPECT_NO_THROW(app->SetProperty("Tralvic.Log.Filename", logFile));
    EXPECT_NO_THROW(app->SetProperty("Tralvic.Browser.Name", "sh"));
    // Put back only if it was set before; both settings have been written by then, which is the
    // part that has to work without a home directory.
    if (home)
        ::setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(value("Tralvic.Log.Filename"), logFile);
    EXPECT_EQ(value("Tralvic.Browser.Name"), "sh");

    const std::string file = elsewhere.file("settings");
    // The temporary stream is closed at the end of this statement, so the whole file is written
    // before LoadProperties reads it.
    std::ofstream(file) << "Tralvic.Browser.Name=" << elsewhere.file("viewer")
                        << "\nTralvic.Log.Filename=" << elsewhere.file("x.log") << "\nTralvic.Audio.IsEnabled=0\n";
    app->LoadProperties(file);
    // Nothing here creates that viewer file; the name is stored all the same.
    EXPECT_EQ(value("Tralvic.Browser.Name"), elsewhere.file("viewer"));
    EXPECT_EQ(value("Tralvic.Log.Filename"), elsewhere.file("x.log"));
    EXPECT_EQ(value("Tralvic.Audio.IsEnabled"), "0");
}

} // namespace
