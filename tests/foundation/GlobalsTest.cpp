/*
 * Runs the settings_run helper as a separate process and compares its exit status and printed
 * settings. A process per run is needed because start-up reads the arguments, the home directory
 * and the stored settings afresh. Each test has a temporary home; runs that share it share the
 * archive, so what one run saves the next can read. Together the tests fix the order of
 * precedence: archive, then settings file, then command line.
 */
#include "Globals.h"
#include "ProgramRun.h"
#include "TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

using Receiver::Globals;
using TestSupport::fileExists;
using TestSupport::runProgram;
using TestSupport::TempDir;
using TestSupport::TempHome;

namespace {

// The settings start-up helper, built next to the test programs.
std::string settingsRun()
{
    char self[4096];
    // readlink adds no terminating zero, so the string is built from the returned length. On
    // failure the path is empty, and the result is the bare helper name.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    // Keeps the folder with its slash: "/b/tests/x" becomes "/b/tests/settings_run".
    return path.substr(0, path.rfind('/') + 1) + "settings_run";
}

std::map<std::string, std::string> homeEnv(const TempHome& home)
{
    // Both are set because Qt prefers XDG_CONFIG_HOME to HOME for its settings; one inherited from
    // the caller would lead to the real user's store.
    return {{"HOME", home.path()}, {"XDG_CONFIG_HOME", home.path() + "/.config"}};
}

// The helper reads this settings file in place of the installation's.
std::string configArg(const TempHome& home)
{
    // The file need not exist: only the precedence test creates it.
    return "--config=" + home.path() + "/tralvicconfig";
}

} // namespace

// The paths follow the home directory the process starts with; the argument
// copies are whole (the saved 300-character value applied again after the
// archive is the one given: a copy cut short would have replaced it).
TEST(Globals, start_up_copies_every_argument_whole_and_makes_the_user_folders)
{
    TempHome home;
    const std::string longName = "Tralvic.Network.Router.Name=" + std::string(300, 'r');
    const auto run = runProgram(settingsRun(),
                                {configArg(home), longName, "-x", "--print-paths",
                                 "--print=Tralvic.Network.Router.Name", "--print=Tralvic.Log.Filename"},
                                homeEnv(home));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The configuration path printed is the installation's, although --config names another file
    // for this run.
    EXPECT_EQ(run.out, "propertiesArchiveFile=tralvic\n"
                       "propertiesConfigFile=/etc/opt/vadidurarizu/tralvic/tralvicconfig\n" +
                           longName + "\nTralvic.Log.Filename=" + home.path() +
                           "/.vadidurarizu/tralvic/lumo.log\n");
    EXPECT_TRUE(QDir(QString::fromStdString(home.path() + "/.vadidurarizu/tralvic")).exists());
}

TEST(Globals, more_than_256_arguments_stop_the_process)
{
    TempHome home;
    // With the program's own name these make exactly 256, which is still accepted; the one added
    // below makes 257.
    std::vector<std::string> args(255, "a");
    EXPECT_EQ(runProgram(settingsRun(), args, homeEnv(home)).exitStatus, 0) << "256 with the name";
    args.push_back("a");
    const auto result = runProgram(settingsRun(), args, homeEnv(home));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "Error: number of command line arguments greater than 256\n");
}

TEST(SettingsRuns, a_setting_written_in_one_run_comes_back_in_the_next)
{
    TempHome home;
    const auto env = homeEnv(home);
    ASSERT_EQ(runProgram(settingsRun(),
                         {configArg(home), "Tralvic.Audio.IsEnabled=0", "Tralvic.Network.Router.Name=old",
                          "Tralvic.Session.1.Password=secret", "Tralvic.Session.1.Caption=c1"},
                         env)
                  .exitStatus,
              0);
    const auto second =
        runProgram(settingsRun(),
                   {configArg(home), "--print=Tralvic.Audio.IsEnabled", "--print=Tralvic.Network.Router.Name",
                    "--print=Tralvic.Session.1.Password", "--print=Tralvic.Session.1.Caption"},
                   env);
    EXPECT_EQ(second.exitStatus, 0);
    // The password was given to the first run like the other three but is not archived, so the
    // second run has no such setting.
    EXPECT_EQ(second.out, "Tralvic.Audio.IsEnabled=0\n"
                          "Tralvic.Network.Router.Name=old\n"
                          "Tralvic.Session.1.Password=<none>\n"
                          "Tralvic.Session.1.Caption=c1\n");
}

TEST(SettingsRuns, settings_file_beats_the_archive_and_the_command_line_beats_both)
{
    TempHome home;
    const auto env = homeEnv(home);
    // Fills the archive with three values; the file and the command line below each override only
    // part of them.
    ASSERT_EQ(runProgram(settingsRun(),
                         {configArg(home), "Tralvic.Network.Router.Name=archived", "Tralvic.Log.Level=ERROR",
                          "Tralvic.ImageCodec.Quality=10"},
                         env)
                  .exitStatus,
              0);
    const std::string config = home.path() + "/tralvicconfig";
    {
        std::FILE* f = std::fopen(config.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("Tralvic.Log.Level=WARN\nTralvic.Network.Router.Name=from-file\n", f);
        // Closing flushes the text to disk before the helper is started to read it.
        std::fclose(f);
    }
    const std::string longName(300, 'n');
    const auto run = runProgram(settingsRun(),
                                {configArg(home), "Tralvic.Network.Router.Name=" + longName,
                                 "--print=Tralvic.Network.Router.Name", "--print=Tralvic.Log.Level",
                                 "--print=Tralvic.ImageCodec.Quality"},
                                env);
    // The name is in all three sources and comes from the command line, the level goes from the
    // archived ERROR to the file's WARN, and the quality, found only in the archive, stays 10.
    EXPECT_EQ(run.out, "Tralvic.Network.Router.Name=" + longName +
                           "\n"
                           "Tralvic.Log.Level=WARN\n"
                           "Tralvic.ImageCodec.Quality=10\n");
}
