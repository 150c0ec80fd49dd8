/*
 * Checks how settings travel between a table in memory and the user's QSettings store. The tests
 * either save a table and inspect the raw store, or put raw text into the store and restore it
 * into a table. Both sides must name the same organisation, application and group, or they would
 * look at different data. Captured log text shows which stored values were refused, and the table
 * shows that a refused value left the old one in place.
 */
#include "LogCapture.h"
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
        // QSettings cannot be copied; returning the temporary directly builds it in the caller's
        // variable.
        return QSettings(QSettings::UserScope, QStringLiteral("Ostrel"), QStringLiteral("tralvic"));
    }
    // Writes keys of the archive's group straight into the store.
    void putInStore(std::initializer_list<std::pair<const char*, const char*>> entries) const
    {
        // Keys get the group as a prefix by hand, and no check is made on the values, so text can
        // be stored that a setting would refuse.
        QSettings raw = store();
        for (const auto& entry : entries)
            raw.setValue(QString("tralvic/") + entry.first, entry.second);
    }
    std::string value(UserProperties& t, const std::string& name) const
    {
        return t.getProperty(name)->slotGetValue();
    }

    // Declared before the table, so the folder is removed only after the table is gone.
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
    // The process id and the session password were set like the others but must leave no trace in
    // the store, not even a companion key.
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
    // The fresh table's own value: 4242 was never stored, so there was nothing to bring back.
    EXPECT_EQ(value(next, "Tralvic.ParentProcessId"), "0");
    // A fresh table has no such entry at all, so null, not a default value, shows that the
    // password did not return.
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
    // Walks a second, untouched table, so a change to any of its settings would show, not just to
    // a few picked by name.
    for (const auto& entry : fresh)
        EXPECT_EQ(value(*table, entry.first), entry.second->slotGetValue()) << entry.first;
}

TEST_F(UserArchiveTest, refused_stored_value_is_logged_with_its_key_and_skipped)
{
    // "true" is refused for this setting, which keeps "1". The third key ends in a blank: its "0"
    // is stored under the untrimmed name, so looking up the trimmed one finds nothing and that
    // setting also stays "1".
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
    // "WARN" is a valid level and is taken over; "big" is no number, so the size stays at 1024.
    // Unlike restoreAllFromArchive, the error line expected here does not name the key.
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
    // Saving single settings follows an explicit open here, while the whole-table calls in the
    // other tests are made without one.
    archive.open();
    QProperty saved("Tralvic.X", "1", Property::Int, true, true);
    // The last argument is the saved flag, the only one in which the two settings differ.
    QProperty unsaved("Tralvic.Y", "2", Property::Int, true, false);
    archive.save(saved);
    archive.save(unsaved);
    QSettings raw = store();
    EXPECT_EQ(raw.value("tralvic/Tralvic.X").toString(), "1");
    EXPECT_FALSE(raw.contains("tralvic/Tralvic.Y"));
}
