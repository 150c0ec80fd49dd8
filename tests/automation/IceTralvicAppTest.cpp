// The automation application servant's single settings, called through its
// proxy over Ice on loopback: values read and written in the receiver's settings
// table, and every refusal arriving as the declared IIceInvalidArgumentException
// with the table unchanged.

#include "IceTralvicApp.h"
#include "IdleApplication.h"
#include "Singleton.h"
#include "TempDir.h"
#include "TestCommunicator.h"
#include "UserProperties.h"

#include <Ice/Communicator.h>
#include <Ice/ObjectAdapter.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Settings = ZyrUtilities::Singleton<Receiver::UserProperties>;

const char kReadOnly[] = "Tralvic.Test.ReadOnly";

// Every name and value text of the settings table.
std::map<std::string, std::string> snapshot()
{
    std::map<std::string, std::string> all;
    for (const auto& entry : *Settings::Instance())
        all[entry.first] = entry.second->valueText();
    return all;
}

class AppSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A setting whose own flag forbids changes; the table owns it.
        Settings::Instance()->add(new ZyrUtilities::QProperty(
            kReadOnly, "fixed", ZyrUtilities::Property::String, false, false));
        adapter = communicator.get()->createObjectAdapterWithEndpoints(
            "Automation", communicator.loopbackEndpoints());
        adapter->activate();
        app = ZyrTralvic::IIceAppPrx::uncheckedCast(
            adapter->addWithUUID(new ZyrTralvic::IceTralvicApp(adapter, application)));
    }

    void TearDown() override
    {
        adapter->destroy();
        Settings::destroy(); // the next test starts from the catalogue
    }

    TestSupport::TestCommunicator communicator;
    TestSupport::IdleApplication application;
    Ice::ObjectAdapterPtr adapter;
    ZyrTralvic::IIceAppPrx app;
};

TEST_F(AppSettings, reads_and_writes_settings_and_creates_per_session_ones)
{
    std::string value;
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
        app->GetProperty(w.name, value);
        EXPECT_EQ(value, w.value) << w.name;
    }
    app->GetProperty(kReadOnly, value); // read-only settings can be read
    EXPECT_EQ(value, "fixed");
}

TEST_F(AppSettings, refusals_arrive_as_invalid_argument_and_change_nothing)
{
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
        {"write_read_only", true, kReadOnly, "changed"},
        {"boolean_not_0_or_1", true, "Tralvic.Audio.IsEnabled", "yes"},
        {"integer_not_a_number", true, "Tralvic.Experience.MinImageQuality", "fast"},
        {"new_per_session_boolean_not_0_or_1", true, "Tralvic.Session.3.Clipboard.IsEnabled", "on"},
    };
    const std::map<std::string, std::string> before = snapshot();
    for (const Case& c : cases) {
        try {
            std::string value;
            if (c.write)
                app->SetProperty(c.name, c.value);
            else
                app->GetProperty(c.name, value);
            ADD_FAILURE() << c.what << ": no refusal";
        } catch (const ZyrTralvic::IIceInvalidArgumentException&) {
        } catch (const Ice::Exception& e) {
            ADD_FAILURE() << c.what << ": " << e.ice_id();
        }
        EXPECT_EQ(snapshot(), before) << c.what;
    }
}

TEST_F(AppSettings, writing_an_unknown_name_is_ignored)
{
    // Controlling programs pass settings of other products through; they change
    // nothing here and are no error.
    const std::map<std::string, std::string> before = snapshot();
    EXPECT_NO_THROW(app->SetProperty("Tralvic.No.Such.Setting", "1"));
    EXPECT_NO_THROW(app->SetProperty("Tralsend.Audio.IsEnabled", "0"));
    EXPECT_EQ(snapshot(), before);
}

// A browser the Help button would start and a file the log would be written to:
// a controlling program may name only an executable, and only a log file under
// the user's home directory; links do not lead out of it.
TEST_F(AppSettings, browser_and_log_file_from_a_controlling_program_are_checked)
{
    TestSupport::TempHome home;
    TestSupport::TempDir elsewhere;
    const std::string program = home.path() + "/bin/viewer";
    const std::string plain = home.path() + "/notes.txt";
    ASSERT_EQ(0, mkdir((home.path() + "/bin").c_str(), 0700));
    for (const std::string& file : {program, plain})
        std::ofstream(file) << "#!/bin/sh\n";
    ASSERT_EQ(0, chmod(program.c_str(), 0700));
    ASSERT_EQ(0, symlink(elsewhere.path().c_str(), (home.path() + "/out").c_str()));

    struct Case
    {
        const char* name;
        std::string value;
        bool accepted;
    };
    const Case cases[] = {
        {"Tralvic.Browser.Name", "sh", true}, // found on PATH
        {"Tralvic.Browser.Name", program, true},
        {"Tralvic.Browser.Name", "", true}, // no help browser
        {"Tralvic.Browser.Name", "no-such-browser-anywhere", false},
        {"Tralvic.Browser.Name", "bin/viewer", false}, // a relative path
        {"Tralvic.Browser.Name", plain, false},        // not executable
        {"Tralvic.Browser.Name", home.path(), false},  // a directory
        {"Tralvic.Log.Filename", home.path() + "/logs/new/lumo.log", true},
        {"Tralvic.Log.Filename", home.path() + "/../lumo.log", false},
        {"Tralvic.Log.Filename", home.path() + "/out/lumo.log", false}, // a link out of home
        {"Tralvic.Log.Filename", elsewhere.file("lumo.log"), false},
        {"Tralvic.Log.Filename", "lumo.log", false},
        {"Tralvic.Log.Filename", home.path(), false},
    };
    for (const Case& c : cases) {
        const std::map<std::string, std::string> before = snapshot();
        try {
            app->SetProperty(c.name, c.value);
            EXPECT_TRUE(c.accepted) << c.name << " " << c.value << ": no refusal";
            std::string value;
            app->GetProperty(c.name, value);
            EXPECT_EQ(c.value, value);
        } catch (const ZyrTralvic::IIceInvalidArgumentException&) {
            EXPECT_FALSE(c.accepted) << c.name << " " << c.value << ": refused";
            EXPECT_EQ(snapshot(), before) << c.value;
        }
    }
}

} // namespace
