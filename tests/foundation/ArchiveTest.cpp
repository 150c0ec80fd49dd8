#include "EsPropertiesArchive.h"
#include "Globals.h"
#include "LogCapture.h"
#include "PropertiesArchiveFactory.h"
#include "QPropertiesArchive.h"
#include "SettingsTestSupport.h"
#include "TempDir.h"
#include "UserProperties.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace ZyrUtilities;
using Receiver::UserProperties;
using SettingsTest::deliverPosted;
using TestSupport::LogCapture;
using TestSupport::TempHome;

namespace {

using UserArchive = QPropertiesArchive<QProperty>;
using EnterpriseArchive = Receiver::EsPropertiesArchive<QProperty>;

// A user archive in a home directory of its own. Qt reads the location of its
// stores once per process, so it is pointed at each test's home explicitly.
class UserArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(home.path() + "/.config"));
        table = std::make_unique<UserProperties>();
    }

    QSettings store() const
    {
        return QSettings(QSettings::UserScope, QStringLiteral("Ostrel"), QStringLiteral("tralvic"));
    }
    // Writes keys of the archive's group straight into the store.
    void putInStore(std::initializer_list<std::pair<const char*, const char*>> entries) const
    {
        QSettings raw = store();
        for (const auto& entry : entries)
            raw.setValue(QString("tralvic/") + entry.first, entry.second);
    }
    std::string value(UserProperties& t, const std::string& name) const
    {
        return t.getProperty(name)->slotGetValue();
    }

    TempHome home;
    std::unique_ptr<UserProperties> table;
};

} // namespace

TEST_F(UserArchiveTest, saved_settings_come_back_in_a_fresh_table_and_unsaved_ones_do_not)
{
    table->setProperty("Tralvic.Audio.IsEnabled", "0");
    table->setProperty("Tralvic.Hotkeys.SetupModeSequence", "Ctrl Down, Alt Down");
    table->setProperty("Tralvic.Clipboard.FilterString", "|1|HTML Format|");
    table->setProperty("Tralvic.ParentProcessId", "4242");
    table->setProperty("Tralvic.Session.1.Password", "secret");
    table->setProperty("Tralvic.Session.1.RemoteDisplayWindow.X", "55");
    UserArchive("tralvic", true).save(*table);

    QSettings raw = store();
    EXPECT_EQ(raw.value("tralvic/Tralvic.Audio.IsEnabled").toString(), "0");
    EXPECT_FALSE(raw.contains("tralvic/Tralvic.ParentProcessId"));
    EXPECT_FALSE(raw.contains("tralvic/Tralvic.ParentProcessId.IsMutable"));
    EXPECT_FALSE(raw.contains("tralvic/Tralvic.Session.1.Password"));

    UserProperties next;
    LogCapture log(Log::ERROR);
    UserArchive("tralvic", true).restoreAllFromArchive(next);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(value(next, "Tralvic.Audio.IsEnabled"), "0");
    EXPECT_EQ(value(next, "Tralvic.Hotkeys.SetupModeSequence"), "Ctrl Down, Alt Down");
    EXPECT_EQ(value(next, "Tralvic.Clipboard.FilterString"), "|1|HTML Format|");
    EXPECT_EQ(value(next, "Tralvic.ParentProcessId"), "0");
    EXPECT_EQ(next.getProperty("Tralvic.Session.1.Password"), nullptr);
    EXPECT_EQ(value(next, "Tralvic.Session.1.RemoteDisplayWindow.X"), "55");
}

TEST_F(UserArchiveTest, empty_archive_changes_nothing_and_logs_nothing)
{
    UserProperties fresh;
    LogCapture log(Log::DEBUG);
    UserArchive("tralvic", true).restoreAllFromArchive(*table);
    UserArchive("tralvic", true).restore(*table);
    EXPECT_EQ(log.text(), "");
    for (const auto& entry : fresh)
        EXPECT_EQ(value(*table, entry.first), entry.second->slotGetValue()) << entry.first;
}

TEST_F(UserArchiveTest, refused_stored_value_is_logged_with_its_key_and_skipped)
{
    putInStore({{"Tralvic.Audio.IsEnabled", "true"},
                {"Tralvic.Mic.IsEnabled", "1"},
                {"Tralvic.Usb.IsEnabled ", "0"}});
    LogCapture log(Log::ERROR);
    UserArchive("tralvic", true).restoreAllFromArchive(*table);
    EXPECT_TRUE(log.contains(
        "ERROR - QPropertiesArchive::restoreAllFromArchive failed archive read for key "
        "Tralvic.Audio.IsEnabled\n"));
    EXPECT_TRUE(log.contains(
        "ERROR - QPropertiesArchive::restoreAllFromArchive failed archive read for key "
        "Tralvic.Usb.IsEnabled\n"))
        << "a key with a blank at its end names no stored value once trimmed";
    EXPECT_EQ(value(*table, "Tralvic.Audio.IsEnabled"), "1");
    EXPECT_EQ(value(*table, "Tralvic.Mic.IsEnabled"), "1");
    EXPECT_EQ(value(*table, "Tralvic.Usb.IsEnabled"), "1");
}

TEST_F(UserArchiveTest, restore_of_the_table_reads_every_setting_and_refuses_bad_values)
{
    putInStore({{"Tralvic.Log.Level", "WARN"}, {"Tralvic.Log.MaxFileSize", "big"}});
    LogCapture log(Log::ERROR);
    UserArchive("tralvic", true).restore(*table);
    EXPECT_EQ(value(*table, "Tralvic.Log.Level"), "WARN");
    EXPECT_EQ(value(*table, "Tralvic.Log.MaxFileSize"), "1024");
    EXPECT_TRUE(log.contains("ERROR - Invalid property value!\n"));
}

TEST_F(UserArchiveTest, one_setting_saves_only_when_its_saved_flag_is_set)
{
    UserArchive archive("tralvic", true);
    archive.open();
    QProperty saved("Tralvic.X", "1", Property::Int, true, true);
    QProperty unsaved("Tralvic.Y", "2", Property::Int, true, false);
    archive.save(saved);
    archive.save(unsaved);
    QSettings raw = store();
    EXPECT_EQ(raw.value("tralvic/Tralvic.X").toString(), "1");
    EXPECT_FALSE(raw.contains("tralvic/Tralvic.Y"));
}

namespace {

// The enterprise directory as the archive sees it: records what it is sent and
// answers with a canned dictionary.
class RecordingStore : public Receiver::IEnterpriseSettings
{
public:
    void setSettings(Dictionary& settings) override
    {
        ++setCalls;
        sent = settings;
    }
    Dictionary getSettings(Dictionary& defaults) override
    {
        if (failing)
            throw Exception("Could not retrieve the users settings!");
        requested = defaults;
        return answer;
    }

    int setCalls = 0;
    bool failing = false;
    Dictionary sent;
    Dictionary requested;
    Dictionary answer;
};

} // namespace

TEST(EnterpriseArchive, saves_the_saved_settings_as_one_dictionary)
{
    UserProperties table;
    table.setProperty("Tralvic.Session.2.Password", "secret");
    RecordingStore store;
    EnterpriseArchive("tralvic", true, store).save(table);
    EXPECT_EQ(store.setCalls, 1);
    EXPECT_EQ(store.sent.size(), 118u) << "all but the parent process id and its companion";
    EXPECT_EQ(store.sent.at("Tralvic.Audio.IsEnabled"), "1");
    EXPECT_EQ(store.sent.count("Tralvic.ParentProcessId"), 0u);
    EXPECT_EQ(store.sent.count("Tralvic.Session.2.Password"), 0u);

    Properties<QProperty> nothingSaved;
    nothingSaved.add(new QProperty("Tralvic.Z", "1", Property::Int, true, false));
    EnterpriseArchive("tralvic", true, store).save(nothingSaved);
    EXPECT_EQ(store.setCalls, 2);
    EXPECT_TRUE(store.sent.empty());
}

TEST(EnterpriseArchive, restore_maps_yes_and_no_of_boolean_names_and_skips_refused_values)
{
    UserProperties table;
    table.setProperty("Tralvic.Audio.IsEnabled", "0");
    RecordingStore store;
    store.answer = {{"Tralvic.Audio.IsEnabled", "YES"},
                    {"Tralvic.Mic.IsEnabled", "Nope"},
                    {"Tralvic.Usb.IsEnabled", "nO"},
                    {"Tralvic.Network.Router.Name", "yes"},
                    {"Tralvic.Log.MaxFileSize", "no"},
                    {"Tralvic.Session.2.Hostname", "host2"}};
    LogCapture log(Log::ERROR);
    EnterpriseArchive("tralvic", true, store).restoreAllFromArchive(table);

    EXPECT_EQ(store.requested.size(), table.size() - 1) << "every entry but the new session name";
    EXPECT_EQ(store.requested.at("Tralvic.Audio.IsEnabled"), "1") << "defaults are sent";
    EXPECT_EQ(table.getProperty("Tralvic.Audio.IsEnabled")->slotGetValue(), "1");
    EXPECT_EQ(table.getProperty("Tralvic.Mic.IsEnabled")->slotGetValue(), "0");
    EXPECT_EQ(table.getProperty("Tralvic.Usb.IsEnabled")->slotGetValue(), "1")
        << "nO is none of the three forms";
    EXPECT_EQ(table.getProperty("Tralvic.Network.Router.Name")->slotGetValue(), "yes");
    EXPECT_EQ(table.getProperty("Tralvic.Log.MaxFileSize")->slotGetValue(), "1024");
    EXPECT_EQ(table.getProperty("Tralvic.Session.2.Hostname")->slotGetValue(), "host2");
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("ERROR - EsPropertiesArchive<T>::restore Invalid property value!\n"));
}

TEST(EnterpriseArchive, one_setting_restores_by_its_type_and_service_failures_reach_the_caller)
{
    UserProperties table;
    RecordingStore store;
    store.answer = {{"Tralvic.Mic.IsEnabled", "Yes please"}};
    EnterpriseArchive archive("tralvic", true, store);
    archive.restore(table, "Tralvic.Mic.IsEnabled");
    EXPECT_EQ(store.requested, (RecordingStore::Dictionary{{"Tralvic.Mic.IsEnabled", "0"}}));
    EXPECT_EQ(table.getProperty("Tralvic.Mic.IsEnabled")->slotGetValue(), "1");

    store.failing = true;
    EXPECT_THROW(archive.restoreAllFromArchive(table), Exception);
}

TEST(EnterpriseArchive, settings_naming_programs_or_paths_stay_local)
{
    UserProperties table;
    RecordingStore store;
    store.answer = {{"Tralvic.Browser.Name", "/tmp/evil"},
                    {"Tralvic.Log.Filename", "/etc/passwd"},
                    {"Tralvic.Plugins.Directory", "/tmp/plugins"},
                    {"Tralvic.EnterpriseDirectory.CertAuthFile", "/tmp/evil-ca.pem"},
                    {"Tralvic.Browser.Name.IsMutable", "0"}};
    LogCapture log(Log::DEBUG);
    EnterpriseArchive archive("tralvic", true, store);
    archive.restoreAllFromArchive(table);
    EXPECT_EQ(table.getProperty("Tralvic.Browser.Name")->slotGetValue(), "firefox");
    EXPECT_EQ(table.getProperty("Tralvic.Log.Filename")->slotGetValue(),
              table.getProperty("Tralvic.Log.Filename")->slotGetDefaultValue());
    EXPECT_EQ(table.getProperty("Tralvic.Plugins.Directory")->slotGetValue(), "plugins");
    EXPECT_EQ(table.getProperty("Tralvic.EnterpriseDirectory.CertAuthFile")->slotGetValue(), "cacert.pem");
    EXPECT_EQ(table.getProperty("Tralvic.Browser.Name.IsMutable")->slotGetValue(), "0");
    EXPECT_TRUE(log.contains("DEBUG - EsPropertiesArchive<T>::restore refused Tralvic.Log.Filename\n"));
    EXPECT_FALSE(log.contains("ERROR - ")) << "the service hands them back on every run";

    store.requested.clear();
    archive.restore(table, "Tralvic.Browser.Name");
    EXPECT_TRUE(store.requested.empty()) << "not even asked for";
    EXPECT_EQ(table.getProperty("Tralvic.Browser.Name")->slotGetValue(), "firefox");
}

TEST(EnterpriseArchive, yes_and_no_forms)
{
    const std::pair<const char*, const char*> cases[] = {
        {"yes", "1"}, {"Yes", "1"}, {"YES", "1"}, {"yesterday", "1"}, {"no", "0"},
        {"No", "0"},  {"NO", "0"},  {"Nope", "0"}, {"yEs", "yEs"},    {"nO", "nO"},
        {"1", "1"},   {"", ""},     {" yes", " yes"}};
    for (const auto& c : cases)
        EXPECT_EQ(EnterpriseArchive::yesNoToDigit(c.first), c.second) << c.first;
}

namespace {

class ArchiveFactory : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Receiver::Globals::isEnterpriseSettings = false;
        Receiver::IEnterpriseSettings::setAccessor(nullptr);
    }
};

RecordingStore& installedStore()
{
    static RecordingStore store;
    return store;
}

} // namespace

TEST_F(ArchiveFactory, chooses_the_archive_of_the_run)
{
    using Factory = Receiver::PropertiesArchiveFactory<QProperty>;
    auto user = Factory::createPropertiesArchive("tralvic");
    EXPECT_NE(dynamic_cast<UserArchive*>(user.get()), nullptr);

    Receiver::Globals::isEnterpriseSettings = true;
    try {
        Factory::createPropertiesArchive("tralvic");
        ADD_FAILURE() << "no store installed";
    } catch (const Receiver::PropertiesArchiveFactoryException& e) {
        EXPECT_STREQ(e.what(), "PropertiesArchiveFactoryException!");
    }

    Receiver::IEnterpriseSettings::setAccessor(
        []() -> Receiver::IEnterpriseSettings* { return &installedStore(); });
    auto enterprise = Factory::createPropertiesArchive("tralvic");
    ASSERT_NE(dynamic_cast<EnterpriseArchive*>(enterprise.get()), nullptr);
    UserProperties table;
    enterprise->save(table);
    EXPECT_EQ(installedStore().setCalls, 1);
}
