/*
 * Checks InternalSettings against its file of key=value lines in the home directory. The tests
 * write that file by hand, let a new object read it, change values through the setters and compare
 * the text that SaveSettings leaves behind. Saving replaces the whole file with the entries in
 * memory, sorted by key. The number -1 stands for "not there": a missing key reads as -1, and a
 * ProcessId entry set to -1 is not written.
 */
#include "InternalSettings.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestSupport::TempHome;

std::string settingsFile(const TempHome& home)
{
    return home.path() + "/.morvdc_int.tarnix";
}

TEST(InternalSettings, survives_a_restart_and_reads_the_file_format)
{
    TempHome home;
    {
        FILE* f = fopen(settingsFile(home).c_str(), "w");
        // Only the first equals sign splits a line, so x has the value 1=2. The comment, the line
        // without an equals sign and the empty line are skipped, and the last line counts without
        // a newline.
        fputs("x=1=2\n# comment\nnoequals\n\nMainForm.Geometry.X=10\nMainForm.Geometry.X=99\n"
              "Application.LegalBanner.Quiet=True",
              f);
        fclose(f);
    }
    {
        InternalSettings settings;
        EXPECT_EQ(settings.GetString("x"), "1=2");
        EXPECT_EQ(settings.GetInt("MainForm.Geometry.X"), 10); // the first of two counts
        EXPECT_EQ(settings.GetInt("MainForm.Geometry.Y"), -1);
        EXPECT_TRUE(settings.GetBool("Application.LegalBanner.Quiet"));
        EXPECT_EQ(settings.GetString("missing"), "-1");
        EXPECT_FALSE(settings.GetBool("missing"));
        settings.SetInt("MainForm.Geometry.Y", 20);
        settings.SetInt("Application.ProcessId.Lumo", 4711);
        settings.SetInt("Other.ProcessId", -1);
        // Writes the entries and then empties the object, so the next read of a value just set
        // gives -1.
        settings.SaveAndClear();
        EXPECT_EQ(settings.GetInt("MainForm.Geometry.Y"), -1);
        settings.SetString("later", "only");
        settings.SaveSettings();
        // Nothing of the earlier contents is left: the save writes what memory holds and does not
        // merge with the file.
        EXPECT_EQ(TestSupport::readFile(settingsFile(home)), "later=only\n");
        settings.SetInt("Application.ProcessId.Lumo", 4711);
        settings.SetInt("Other.ProcessId", -1);
        settings.SetInt("MainForm.Geometry.X", 10);
        settings.SaveSettings();
    }
    // Sorted by byte value, so capitals come before the small l of "later"; Other.ProcessId is
    // missing because it was -1.
    EXPECT_EQ(TestSupport::readFile(settingsFile(home)),
              "Application.ProcessId.Lumo=4711\nMainForm.Geometry.X=10\nlater=only\n");
    InternalSettings next;
    EXPECT_EQ(next.GetInt("Application.ProcessId.Lumo"), 4711);
    // Setting -1 also takes an entry that was read from the file out of it at the next save.
    next.SetInt("Application.ProcessId.Lumo", -1);
    next.SaveSettings();
    EXPECT_EQ(TestSupport::readFile(settingsFile(home)).find("ProcessId"), std::string::npos);
}

// The file is the user's own: a new one is readable by its user only, and a
// link in its place (planted in a shared home) is not written through.
TEST(InternalSettings, a_new_file_is_the_users_alone_and_a_link_is_not_followed)
{
    TempHome home;
    {
        InternalSettings settings;
        settings.SetString("key", "value");
        settings.SaveSettings();
    }
    struct stat info = {};
    ASSERT_EQ(stat(settingsFile(home).c_str(), &info), 0);
    // With the common umask of 022 a plain fopen would give 0644, readable by others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // symlink fails if the name exists, so the saved file has to go first.
    ASSERT_EQ(unlink(settingsFile(home).c_str()), 0);
    const std::string victim = home.path() + "/victim";
    {
        FILE* f = fopen(victim.c_str(), "w");
        fputs("keep", f);
        fclose(f);
    }
    ASSERT_EQ(symlink(victim.c_str(), settingsFile(home).c_str()), 0);
    InternalSettings settings;
    settings.SetString("key", "value");
    settings.SaveSettings();
    EXPECT_EQ(TestSupport::readFile(victim), "keep");
}

// A key names the first entry, in key order, whose key contains it: reading
// and setting alike.
TEST(InternalSettings, a_key_names_the_first_entry_whose_key_contains_it)
{
    TempHome home;
    {
        FILE* f = fopen(settingsFile(home).c_str(), "w");
        fputs("MainForm.Geometry.X=10\nA.MainForm.Geometry.X.Old=7\nMainForm.Geometry.Y.Old=5\n", f);
        fclose(f);
    }
    InternalSettings settings;
    EXPECT_EQ(settings.GetInt("MainForm.Geometry.X"), 7); // "A.MainForm..." comes first
    EXPECT_EQ(settings.GetInt("MainForm.Geometry.Y"), 5);
    // Part of a key is enough: all three entries contain "Geometry", and the first in order,
    // starting with "A.", supplies the 7.
    EXPECT_EQ(settings.GetInt("Geometry"), 7);
    settings.SetInt("MainForm.Geometry.Y", 20); // changes the entry that contains it
    // This too goes to the "A." entry, so the entry with exactly this key keeps its 10 in the
    // saved file.
    settings.SetInt("MainForm.Geometry.X", 30);
    settings.SetInt("Application.ProcessId.Lumo", 4711); // no entry contains it: added
    settings.SaveSettings();
    EXPECT_EQ(TestSupport::readFile(settingsFile(home)),
              "A.MainForm.Geometry.X.Old=30\nApplication.ProcessId.Lumo=4711\nMainForm.Geometry.X=10\n"
              "MainForm.Geometry.Y.Old=20\n");
}

TEST(InternalSettings, without_home_uses_a_directory_named_tilde)
{
    TempHome home;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The directory "~" is looked up relative to the current one, so the test moves into its
    // temporary home first.
    ASSERT_EQ(chdir(home.path().c_str()), 0);
    ASSERT_EQ(mkdir("~", 0700), 0);
    const std::string file = home.path() + "/~/.morvdc_int.tarnix";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the settings are read.
    std::ofstream(file) << "j=2\n";
    unsetenv("HOME");
    {
        InternalSettings settings; // read from there
        EXPECT_EQ(settings.GetInt("j"), 2);
        settings.SetInt("k", 1);
        settings.SaveSettings(); // and written back there
    }
    EXPECT_EQ(TestSupport::readFile(file), "j=2\nk=1\n");
    // Goes back before home is destroyed at the end of the test, and so that later tests start
    // where this one did.
    ASSERT_EQ(chdir(cwd), 0);
}

} // namespace
