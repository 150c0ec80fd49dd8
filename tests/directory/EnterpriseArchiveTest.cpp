// The enterprise archive of "-esdirsettings" and the archive factory, against the
// loopback directory service: the archive reaches the service through the
// process-wide enterprise directory, which finds the service through the
// installation's properties file in the program's own /etc/opt
// (ServiceNamespaces.h).
#include "EsDirectoryFixture.h"
#include "EsPropertiesArchive.h"
#include "Globals.h"
#include "PropertiesArchiveFactory.h"
#include "QPropertiesArchive.h"
#include "ZyrEsExceptions.h"

#include <functional>
#include <map>
#include <sstream>

using namespace EsTest;
using Receiver::EsDirectory;
using Receiver::UserProperties;
using ZyrUtilities::Property;
using ZyrUtilities::QProperty;

namespace {

using EnterpriseArchive = Receiver::EsPropertiesArchive<QProperty>;
using Dictionary = std::map<std::string, std::string>;

// The dictionary of a recorded settings call ("name=text" lines).
Dictionary dictionary(const std::string& arguments)
{
    // Lines without "=" are dropped, and a name that occurs twice keeps its last text.
    Dictionary made;
    std::istringstream lines(arguments);
    std::string line;
    while (std::getline(lines, line)) {
        // Only the first "=" separates, so a text may contain more of them: "a=b=c" gives the name
        // "a" and the text "b=c".
        const std::string::size_type at = line.find('=');
        if (at != std::string::npos)
            made[line.substr(0, at)] = line.substr(at + 1);
    }
    return made;
}

// Runs call, which must throw Failure with the message text.
template <class Failure>
void expectFailure(const std::function<void()>& call, const char* text)
{
    // Only Failure and classes derived from it are caught; another exception passes through and
    // fails the calling test. ADD_FAILURE does not end the function, so later checks of the caller
    // still run.
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const Failure& e) {
        EXPECT_STREQ(e.what(), text);
    }
}

// The service of EsDirectoryTest, named in the installation's properties file,
// and the process-wide directory, which goes after each test (it ends its
// session at the service and the next test gets a new one).
class EnterpriseArchiveTest : public EsDirectoryTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it provides the service whose proxy text is written
        // below.
        EsDirectoryTest::SetUp();
        // A skip inside the base set-up only returns from that function, so it has to be checked
        // here before the service is used.
        if (IsSkipped())
            return;
        // The process-wide directory takes no proxy from the test. This file is its only link to
        // the loopback service, so it must exist before a test makes the directory connect.
        writeEsConfig("EnterpriseService.Proxy=" + service->proxyString() + "\n");
    }
    void TearDown() override
    {
        // The flag is global and the factory test switches it on; left set, it would change which
        // archive later tests in this process get.
        Receiver::Globals::isEnterpriseSettings = false;
        EsDirectoryTest::TearDown();
    }

    // The process-wide directory logged in as bob; the service's record emptied.
    void logIn()
    {
        // The credentials are prepared before setDirectory, since that call brings up the login
        // that asks for them. Clearing the record afterwards leaves the login's own calls out of
        // the counts that tests make.
        answer("CORP\\bob", "s3cret");
        EsDirectory::Instance()->setDirectory({"127.0.0.1"});
        service->log().clear();
    }
    // The dictionary of the last call of the session's operation.
    Dictionary lastSent(const std::string& operation)
    {
        // Without such a call the result is an empty dictionary, so a comparison fails cleanly
        // instead of back() being used on an empty list.
        const auto calls = service->log().calls(operation);
        return calls.empty() ? Dictionary() : dictionary(calls.back().arguments);
    }
    void storeAtService(const Dictionary& settings)
    {
        // This replaces the account's whole dictionary rather than merging into it. It is the same
        // account in which the saving tests look for their result.
        service->updateScript([&](TestPeer::DirectoryScript& s) { s.accounts[0].settings = settings; });
    }
    static std::string value(UserProperties& table, const std::string& name)
    {
        return table.getProperty(name)->slotGetValue();
    }
};

} // namespace

TEST_F(EnterpriseArchiveTest, saves_the_saved_settings_as_one_dictionary)
{
    logIn();
    UserProperties table;
    // A session password is put in the table to show that it is held back: it is absent from the
    // dictionary that arrives at the service.
    table.setProperty("Tralvic.Session.2.Password", "secret");
    EnterpriseArchive("tralvic", true).save(table);
    ASSERT_EQ(service->log().count("Session.setUserSettings"), 1u);
    const Dictionary stored = service->script().accounts[0].settings;
    EXPECT_EQ(stored.size(), 118u) << "all but the parent process id and its companion";
    EXPECT_EQ(stored.at("Tralvic.Audio.IsEnabled"), "1");
    EXPECT_EQ(stored.count("Tralvic.ParentProcessId"), 0u);
    EXPECT_EQ(stored.count("Tralvic.Session.2.Password"), 0u);

    // A table with nothing to save still makes a call. Its empty dictionary replaces the 118
    // entries stored before, so a save overwrites the account's settings as a whole.
    ZyrUtilities::Properties<QProperty> nothingSaved;
    nothingSaved.add(new QProperty("Tralvic.Z", "1", Property::Int, true, false));
    EnterpriseArchive("tralvic", true).save(nothingSaved);
    EXPECT_EQ(service->log().count("Session.setUserSettings"), 2u);
    EXPECT_TRUE(service->script().accounts[0].settings.empty());
}

TEST_F(EnterpriseArchiveTest, restore_maps_yes_and_no_of_boolean_names_and_skips_refused_values)
{
    // The values separate three outcomes. "YES" and "Nope" begin with an accepted form and become
    // 1 and 0; "nO" does not and is refused as a flag. The router name is no boolean name and
    // keeps its "yes", while "no" is refused as a file size and leaves 1024.
    storeAtService({{"Tralvic.Audio.IsEnabled", "YES"},
                    {"Tralvic.Mic.IsEnabled", "Nope"},
                    {"Tralvic.Usb.IsEnabled", "nO"},
                    {"Tralvic.Network.Router.Name", "yes"},
                    {"Tralvic.Log.MaxFileSize", "no"},
                    {"Tralvic.Session.2.Hostname", "host2"}});
    logIn();
    UserProperties table;
    // The flag is moved off its default of 1, so the 1 found after the restore must have come from
    // the service's "YES".
    table.setProperty("Tralvic.Audio.IsEnabled", "0");
    EnterpriseArchive("tralvic", true).restoreAllFromArchive(table);

    // The size is compared after the restore, when the table has already gained
    // Tralvic.Session.2.Hostname from the answer; that entry was not in the request, hence the
    // minus one. The request also carried the default "1" for the audio flag and not the current
    // "0".
    const Dictionary requested = lastSent("Session.getUserSettings");
    EXPECT_EQ(requested.size(), table.size() - 1) << "every entry but the new session name";
    EXPECT_EQ(requested.at("Tralvic.Audio.IsEnabled"), "1") << "defaults are sent";
    EXPECT_EQ(value(table, "Tralvic.Audio.IsEnabled"), "1");
    EXPECT_EQ(value(table, "Tralvic.Mic.IsEnabled"), "0");
    EXPECT_EQ(value(table, "Tralvic.Usb.IsEnabled"), "1") << "nO is none of the three forms";
    EXPECT_EQ(value(table, "Tralvic.Network.Router.Name"), "yes");
    EXPECT_EQ(value(table, "Tralvic.Log.MaxFileSize"), "1024");
    EXPECT_EQ(value(table, "Tralvic.Session.2.Hostname"), "host2");
    // A refused value is logged and skipped, and the other settings are still restored. The two
    // lines belong to the file size and the USB flag.
    EXPECT_EQ(countLines(log, "ERROR - EsPropertiesArchive<T>::restore "), 2u)
        << "the maximum file size's \"no\" and the USB flag's \"nO\"\n" << log.text();
    EXPECT_TRUE(log.contains("ERROR - EsPropertiesArchive<T>::restore Invalid property value!\n"));
}

TEST_F(EnterpriseArchiveTest, one_setting_restores_by_its_type_and_service_failures_reach_the_caller)
{
    // Only the beginning of the text decides, so "Yes please" counts as yes and turns the flag
    // from its default 0 to 1.
    storeAtService({{"Tralvic.Mic.IsEnabled", "Yes please"}});
    logIn();
    UserProperties table;
    EnterpriseArchive archive("tralvic", true);
    archive.restore(table, "Tralvic.Mic.IsEnabled");
    // Restoring a single setting requests just that name, with its default as the text.
    EXPECT_EQ(lastSent("Session.getUserSettings"), (Dictionary{{"Tralvic.Mic.IsEnabled", "0"}}));
    EXPECT_EQ(value(table, "Tralvic.Mic.IsEnabled"), "1");

    // The session was live until here, so the failures below come from calls to a service that has
    // gone. The archive passes them on as exceptions instead of leaving the caller with a silent
    // failure.
    service->stop();
    expectFailure<ZyrEs::GetUserSettingsException>([&] { archive.restoreAllFromArchive(table); },
                                                   "Could not retrieve the users settings!");
    expectFailure<ZyrEs::SetUserSettingsException>([&] { archive.save(table); },
                                                   "Could not save the users settings!");
}

TEST_F(EnterpriseArchiveTest, settings_naming_programs_or_paths_stay_local)
{
    // The first four names are refused and keep their local values. The last one, the IsMutable
    // companion of a refused name, is accepted, so refusal does not extend to names that merely
    // begin the same way.
    storeAtService({{"Tralvic.Browser.Name", "/tmp/evil"},
                    {"Tralvic.Log.Filename", "/etc/passwd"},
                    {"Tralvic.Plugins.Directory", "/tmp/plugins"},
                    {"Tralvic.EnterpriseDirectory.CertAuthFile", "/tmp/evil-ca.pem"},
                    {"Tralvic.Browser.Name.IsMutable", "0"}});
    logIn();
    UserProperties table;
    EnterpriseArchive archive("tralvic", true);
    archive.restoreAllFromArchive(table);
    EXPECT_EQ(value(table, "Tralvic.Browser.Name"), "firefox");
    EXPECT_EQ(value(table, "Tralvic.Log.Filename"),
              table.getProperty("Tralvic.Log.Filename")->slotGetDefaultValue());
    EXPECT_EQ(value(table, "Tralvic.Plugins.Directory"), "plugins");
    EXPECT_EQ(value(table, "Tralvic.EnterpriseDirectory.CertAuthFile"), "cacert.pem");
    EXPECT_EQ(value(table, "Tralvic.Browser.Name.IsMutable"), "0");
    // Such a refusal is logged at DEBUG and not as an error, unlike the invalid values in the test
    // of yes and no.
    EXPECT_TRUE(log.contains("DEBUG - EsPropertiesArchive<T>::restore refused Tralvic.Log.Filename\n"));
    EXPECT_EQ(countLines(log, "ERROR - EsPropertiesArchive"), 0u) << "the service hands them back on every run";

    // The record is emptied so that the zero below speaks for the single restore alone: a refused
    // name returns before any request is made.
    service->log().clear();
    archive.restore(table, "Tralvic.Browser.Name");
    EXPECT_EQ(service->log().count("Session.getUserSettings"), 0u) << "not even asked for";
    EXPECT_EQ(value(table, "Tralvic.Browser.Name"), "firefox");
}

TEST_F(EnterpriseArchiveTest, without_a_directory_location_the_archive_fails_as_an_unreachable_service)
{
    // There is no logIn() here, so the process-wide directory has neither a location nor a
    // session. The properties file does name the service, yet that alone does not lead to a call.
    UserProperties table;
    EnterpriseArchive archive("tralvic", true);
    expectFailure<ZyrEs::SetUserSettingsException>([&] { archive.save(table); },
                                                   "Could not save the users settings!");
    expectFailure<ZyrEs::GetUserSettingsException>([&] { archive.restoreAllFromArchive(table); },
                                                   "Could not retrieve the users settings!");
    EXPECT_TRUE(log.contains("ERROR - EsDirectory::setSettings Creating an Enterprise Service Session proxy"));
    EXPECT_TRUE(log.contains("ERROR - EsDirectory::getSettings Creating an Enterprise Service Session proxy"));
    // The failed restore leaves the table as it was built.
    EXPECT_EQ(value(table, "Tralvic.Audio.IsEnabled"), "1");
    EXPECT_TRUE(service->log().calls().empty());
}

TEST_F(EnterpriseArchiveTest, the_factory_chooses_the_archive_of_the_run)
{
    using Factory = Receiver::PropertiesArchiveFactory<QProperty>;
    // The flag is still off at this point, which selects the archive kept in the user's Qt
    // settings.
    auto user = Factory::createPropertiesArchive("tralvic");
    EXPECT_NE(dynamic_cast<ZyrUtilities::QPropertiesArchive<QProperty>*>(user.get()), nullptr);

    // The factory reads the flag at the time of the call, so changing it affects the next archive
    // and not the one already made.
    Receiver::Globals::isEnterpriseSettings = true;
    auto enterprise = Factory::createPropertiesArchive("tralvic");
    ASSERT_NE(dynamic_cast<EnterpriseArchive*>(enterprise.get()), nullptr);
    // The login comes after the archive was created and the save still arrives, so the archive
    // does not need a session when it is constructed.
    logIn();
    UserProperties table;
    enterprise->save(table);
    EXPECT_EQ(service->log().count("Session.setUserSettings"), 1u);
    EXPECT_EQ(service->script().accounts[0].settings.at("Tralvic.Audio.IsEnabled"), "1");
}

TEST(EnterpriseArchive, yes_and_no_forms)
{
    // Three spellings of each word are recognised, and only at the very start: "yesterday" gives
    // 1, but " yes" with its leading blank stays as it is. Text that matches none is returned
    // unchanged, so digits pass through.
    const std::pair<const char*, const char*> cases[] = {
        {"yes", "1"}, {"Yes", "1"}, {"YES", "1"}, {"yesterday", "1"}, {"no", "0"},
        {"No", "0"},  {"NO", "0"},  {"Nope", "0"}, {"yEs", "yEs"},    {"nO", "nO"},
        {"1", "1"},   {"", ""},     {" yes", " yes"}};
    for (const auto& c : cases)
        EXPECT_EQ(EnterpriseArchive::yesNoToDigit(c.first), c.second) << c.first;
}
