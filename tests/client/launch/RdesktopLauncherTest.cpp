// The rdesktop launcher with a recording fake rdesktop in the folders it
// searches (layers of the test's own over them): where it is found, which
// versions it accepts, the command line and geometry it builds, the password
// on standard input only, where rdesktop's own output goes, the states it
// reports, a disconnect request killing the child, start failures, and no
// password after a prompt of the receiver that the user cancelled.

#include "CxLumoReceiverSessionEvents.h"
#include "CxPasswordHelper.h"
#include "CxSessionIdSingleton.h"
#include "CxRdpClient.h"
#include "DebugLog.h"
#include "LaunchTestSupport.h"
#include "ProgramRun.h"
#include "RdesktopFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using ostrel_dovra_clientlib::CxSessionSettings;

using namespace LaunchTest;
using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentRef;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxLumoReceiverSessionEvents;
using ostrel_dovra_clientlib::CxLumoReceiverSessionEventsPtr;
using ostrel_dovra_clientlib::CxPasswordHelper;
using ostrel_dovra_clientlib::CxRdpClient;
using ostrel_dovra_clientlib::CxSessionIdSingleton;

namespace {

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The rdesktop folders of the test's own: the first one searched holds an
// rdesktop that may not run, the next one the recording fake of the given
// version, which records its runs in a folder of the test's.
class FakeRdesktop
{
public:
    explicit FakeRdesktop(const std::string& version = "Version 1.9.0. Copyright (C) 1999-2016 Matthew Chapman et al.")
    {
        if (!Unavailable().empty())
            return;
        m_folders.Install("/usr/local/bin", "#!/bin/sh\nexit 0\n", 0644);
        setVersion(version);
    }
    const std::string& Unavailable() const { return m_folders.Unavailable(); }
    void setVersion(const std::string& version)
    {
        const std::string dir = m_records.path();
        m_folders.Install(
            "/usr/bin",
            "#!/bin/sh\n"
            "if [ \"$1\" = \"-?\" ]; then\n"
            "  echo 'rdesktop: A Remote Desktop Protocol client.'\n"
            "  echo '" + version + "' >&2\n"
            "  [ -e '" + dir + "/unrunnable-after-query' ] && chmod a-x \"$0\"\n"
            "  exit 64\n"
            "fi\n"
            // A session has options and a target: anything less is no run.
            "[ $# -lt 2 ] && { echo 'usage: rdesktop [options] server' >&2; exit 64; }\n"
            "out='" + dir + "/run'.$$\n"
            "for a in \"$@\"; do echo \"arg: $a\" >> \"$out\"; done\n"
            "echo \"env: LD_LIBRARY_PATH=$LD_LIBRARY_PATH\" >> \"$out\"\n"
            "IFS= read -r line; echo \"stdin: $line\" >> \"$out\"\n"
            "echo 'rdesktop: a line of its own on standard error' >&2\n"
            // More output than a pipe holds: it must never go where nobody reads.
            "dd if=/dev/zero bs=1024 count=80 2>/dev/null\n"
            "mv \"$out\" \"$out.done\"\n"
            "[ -e '" + dir + "/end-at-once' ] && exit 0\n"
            "exec sleep 600\n");
    }
    static std::string path() { return "/usr/bin/rdesktop"; }
    // Takes the fake away: no rdesktop that may run is left.
    static void remove() { std::remove(path().c_str()); }
    // The recorded runs ("run.PID.done" files): pid and lines.
    std::vector<std::pair<int, std::vector<std::string>>> runs() const
    {
        std::vector<std::pair<int, std::vector<std::string>>> result;
        const std::string list = TestSupport::runProgram("/bin/ls", {m_records.path()}).out;
        for (const std::string& name : split(list))
            if (name.compare(0, 4, "run.") == 0 && name.size() > 9 && name.substr(name.size() - 5) == ".done")
                result.emplace_back(std::stoi(name.substr(4)), split(TestSupport::readFile(m_records.file(name))));
        return result;
    }
    void flag(const std::string& name) const { m_records.write(name, "1"); }

private:
    ClientTest::RdesktopFolders m_folders;
    TestSupport::TempDir m_records;
};

// An rdesktop in a folder named by a variable the client once read: not looked at.
class RdesktopElsewhere
{
public:
    RdesktopElsewhere()
    {
        const std::string path = m_folder.write("rdesktop", "#!/bin/sh\necho 'Version 1.9.0.' >&2\nexit 64\n");
        chmod(path.c_str(), 0755);
    }

private:
    TestSupport::TempDir m_folder;
    EnvironmentGuard m_variable{"MORVIK_RDESKTOP_DIRS", m_folder.path().c_str()};
};

TEST(RdesktopLocate, skips_an_rdesktop_that_may_not_run_and_accepts_1_3_1_or_later)
{
    struct
    {
        const char* banner;
        bool accepted;
        const char* version;
    } cases[] = {
        {"Version 1.9.0. Copyright (C) 1999-2016 Matthew Chapman et al.", true, "1.9.0"},
        {"Version 1.4.1. Copyright", true, "1.4.1"},
        {"Version 1.3.1", true, "1.3.1"},
        {"Version 1.3.0.", false, "1.3.0"},
        {"Version", false, ""},
        {"Version .", false, ""},
        {"no banner at all", false, ""},
    };
    FakeRdesktop fake;
    REQUIRE_PRIVATE_FOLDERS(fake);
    for (const auto& c : cases) {
        fake.setVersion(c.banner);
        CxRdpClient probe;
        std::string path;
        EXPECT_EQ(c.accepted, probe.LocateRDPClient(path)) << c.banner;
        EXPECT_EQ(fake.path(), path);
        EXPECT_EQ(c.version, probe.GetVersion());
        EXPECT_EQ(c.accepted, CxRdpClient().IsAvailable());
    }
    FakeRdesktop::remove();
    RdesktopElsewhere elsewhere;
    EXPECT_FALSE(CxRdpClient().IsAvailable());
}

// The version query runs through the shell in the client's working directory:
// a file there whose name the query's option would match as a pattern must not
// take the option's place (the fake answers its banner to "-?" only).
TEST(RdesktopLocate, a_file_of_the_working_directory_does_not_replace_the_query_option)
{
    FakeRdesktop fake;
    REQUIRE_PRIVATE_FOLDERS(fake);
    TestSupport::TempDir work;
    work.write("-x", "");
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir(work.path().c_str()), 0);
    CxRdpClient probe;
    std::string path;
    const bool located = probe.LocateRDPClient(path);
    ASSERT_EQ(chdir(before), 0);
    EXPECT_TRUE(located);
    EXPECT_EQ("1.9.0", probe.GetVersion());
}

// The arguments between the program path and the target that the fake
// rdesktop got, for settings and an rdesktop version.
struct CommandCase
{
    const char* name;
    const char* version;
    std::function<void(CxSessionSettings&, CxAssignment&)> change;
    std::string user, domain, password;
    std::vector<std::string> arguments;
};

class RdesktopCommandLine : public ::testing::Test
{
protected:
    void SetUp() override { REQUIRE_PRIVATE_FOLDERS(fake); }
    // Runs a session until the fake has recorded its run, then ends it.
    std::vector<std::string> argumentsFor(const CommandCase& c)
    {
        fake.setVersion(std::string("Version ") + c.version + ".");
        CxSessionSettings s;
        CxAssignment a = ReceiverAssignment("host", 1, 0);
        c.change(s, a);
        a = queue.AddActive(a, 1);
        CxPasswordHelper::GetInstance()->Reset();
        if (!c.password.empty())
            CxPasswordHelper::GetInstance()->SetPassword(c.user, c.password);
        std::set<int> before;
        for (const auto& run : fake.runs())
            before.insert(run.first);
        // The lines of the run that was not there before; none yet: empty.
        const auto newRun = [&] {
            for (const auto& run : fake.runs())
                if (before.count(run.first) == 0)
                    return run.second;
            return std::vector<std::string>();
        };
        CxRdpClient launcher(s, c.user, c.domain);
        std::string errorText;
        auto session = std::async(std::launch::async, [&] { return launcher.Connect(a, errorText); });
        const bool ran = WaitFor([&] { return !newRun().empty(); });
        launcher.Stop();
        EXPECT_TRUE(WaitFor([&] { return session.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        EXPECT_TRUE(ran) << c.name << ": rdesktop did not run";
        if (!ran)
            return {};
        std::vector<std::string> args;
        for (const std::string& line : newRun())
            if (line.compare(0, 5, "arg: ") == 0)
                args.push_back(line.substr(5));
        EXPECT_FALSE(args.empty());
        if (args.empty())
            return {};
        EXPECT_EQ("host:3389", args.back()) << c.name << ": the target comes last";
        args.pop_back();
        return args;
    }
    LaunchApplication application; // 1280x1024, work area 0,26 1280x973
    RegisteredQueue queue;
    FakeRdesktop fake;
};

TEST_F(RdesktopCommandLine, follows_the_version_and_the_settings)
{
    const auto windowed = [](CxSessionSettings& s, CxAssignment& a) {
        s.FullScreen = 0;
        a.m_Width = 1024, a.m_Height = 768, a.m_OffsetX = 10, a.m_OffsetY = 20;
    };
    const std::vector<CommandCase> cases = {
        {"rdesktop_1_3_1_with_sound", "1.3.1", windowed, "", "", "",
         {"-T", "host", "-r", "sound", "-g", "1024x768", "-a", "24", "-K"}},
        {"rdesktop_1_3_1_muted_keys_0", "1.3.1",
         [&](CxSessionSettings& s, CxAssignment& a) {
             windowed(s, a);
             s.Mute = 1, s.Keys = 0, s.Caching = 1, s.MapClipboard = 0;
         },
         "", "", "", {"-T", "host", "-g", "1024x768", "-a", "24", "-K"}},
        {"rdesktop_1_4_0_everything", "1.4.0",
         [&](CxSessionSettings& s, CxAssignment& a) {
             windowed(s, a);
             a.m_AssignmentRole = "Traders";
             s.Mute = 1, s.ColorDepth = 32, s.Keys = 2, s.Caching = 1, s.Wallpaper = 0, s.Themes = 0;
             s.FullDrag = 1, s.Animation = 1, s.MapDrives = 1, s.MapDrivesList = "docs:/home/docs;tmp:/tmp";
             s.MapClipboard = 0;
         },
         "alice", "CORP", "secret",
         {"-T", "Traders", "-r", "sound:off", "-g", "1024x768+10+20", "-a", "16", "-K", "-P", "-x", "0x9", "-r",
          "disk:docs=/home/docs,tmp=/tmp", "-d", "CORP", "-u", "alice", "-p", "-"}},
        {"rdesktop_1_5_0_clipboard_off", "1.5.0",
         [&](CxSessionSettings& s, CxAssignment& a) {
             windowed(s, a);
             s.MapClipboard = 0, s.Keys = 1, s.ColorDepth = 8;
         },
         "alice", "", "", {"-T", "host", "-r", "sound:local", "-g", "1024x768+10+20", "-a", "8", "-x", "0x7", "-r",
                           "clipboard:off", "-u", "alice"}},
        {"full_screen_fits_the_work_area", "1.9.0", [](CxSessionSettings&, CxAssignment&) {}, "", "", "",
         {"-T", "host", "-r", "sound:local", "-D", "-g", "1280x973+0+26", "-a", "24", "-x", "0x7"}},
        {"spanning_wins_over_full_screen", "1.9.0",
         [](CxSessionSettings& s, CxAssignment& a) {
             s.Span = 1;
             a.m_AutoFullScreen = true;
         },
         "", "", "", {"-T", "host", "-r", "sound:local", "-D", "-g", "1280x973+0+26", "-a", "24", "-x", "0x7"}},
        {"policy_size_clamped_to_the_desktop", "1.4.0",
         [](CxSessionSettings& s, CxAssignment& a) {
             s.FullScreen = 0, s.Width = 2000, s.Height = 1500;
             a.m_OffsetX = 10, a.m_OffsetY = 20;
         },
         "", "", "", {"-T", "host", "-r", "sound:local", "-g", "1280x1024+10+20", "-a", "24", "-K", "-x", "0x7"}},
    };
    for (const CommandCase& c : cases)
        EXPECT_EQ(c.arguments, argumentsFor(c)) << c.name;
}

// The experience text for the four features, and the drive list as rdesktop's
// disk redirection wants it, trimmed.
TEST_F(RdesktopCommandLine, experience_text_and_drive_list)
{
    struct
    {
        int wallpaper, fullDrag, animation, themes;
        const char* text;
    } experiences[] = {
        {1, 1, 1, 1, "l"}, {0, 1, 1, 1, "b"}, {0, 0, 0, 0, "m"}, {0, 1, 1, 0, "0x9"}, {1, 0, 0, 1, "0x6"},
    };
    for (const auto& e : experiences) {
        const CommandCase c{e.text, "1.4.0",
                            [&](CxSessionSettings& s, CxAssignment& a) {
                                s.FullScreen = 0;
                                a.m_Width = 1024, a.m_Height = 768;
                                s.Wallpaper = e.wallpaper, s.FullDrag = e.fullDrag, s.Animation = e.animation;
                                s.Themes = e.themes;
                            },
                            "", "", "", {}};
        EXPECT_EQ((std::vector<std::string>{"-T", "host", "-r", "sound:local", "-g", "1024x768+0+0", "-a", "24", "-K",
                                            "-x", e.text}),
                  argumentsFor(c));
    }
    const CommandCase drives{"drives", "1.4.0",
                             [](CxSessionSettings& s, CxAssignment& a) {
                                 s.FullScreen = 0;
                                 a.m_Width = 1024, a.m_Height = 768;
                                 s.MapDrives = 1, s.MapDrivesList = " docs:/home/docs;tmp:/tmp\r\n";
                             },
                             "", "", "", {}};
    EXPECT_EQ((std::vector<std::string>{"-T", "host", "-r", "sound:local", "-g", "1024x768+0+0", "-a", "24", "-K", "-x",
                                        "0x7", "-r", "disk:docs=/home/docs,tmp=/tmp"}),
              argumentsFor(drives));
}

class RdesktopSession : public ::testing::Test
{
protected:
    struct Run
    {
        std::unique_ptr<CxRdpClient> launcher;
        std::future<bool> result;
        std::string errorText = "x";
    };
    std::unique_ptr<Run> connect(const CxAssignment& a)
    {
        CxSessionSettings s;
        s.FullScreen = 0;
        auto run = std::make_unique<Run>();
        run->launcher = std::make_unique<CxRdpClient>(s, "alice", "CORP");
        Run* r = run.get();
        run->result = std::async(std::launch::async, [r, a] { return r->launcher->Connect(a, r->errorText); });
        return run;
    }
    bool finished(Run& run)
    {
        return WaitFor([&] { return run.result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    }
    // The entry of this very assignment, not the first of its id.
    CxAssignmentState state(const CxAssignment& a) { return queue->GetAssignmentState(CxAssignmentRef(a)); }

    LaunchApplication application;
    RegisteredQueue queue;
    FakeRdesktop fake;
    CxAssignment assignment = queue.AddActive("10.1.2.3", 1);
    void SetUp() override
    {
        REQUIRE_PRIVATE_FOLDERS(fake);
        CxPasswordHelper::GetInstance()->Reset();
    }
};

TEST_F(RdesktopSession, runs_with_the_password_on_standard_input_until_the_user_disconnects)
{
    CxPasswordHelper::GetInstance()->SetPassword("alice", "s3cret pass");
    EnvironmentGuard iceLibraries("LD_LIBRARY_PATH", "/opt/x/extlib/ice/lib");
    auto run = connect(assignment);
    ASSERT_TRUE(WaitFor([&] { return fake.runs().size() == 1; }));
    EXPECT_EQ(CxAssignmentState::Connected, state(assignment));
    const auto [pid, lines] = fake.runs()[0];
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ("arg: 10.1.2.3:3389", lines[lines.size() - 3]) << "the target comes last";
    EXPECT_EQ("env: LD_LIBRARY_PATH=/usr/lib/i686/cmov:/usr/lib:/lib", lines[lines.size() - 2]);
    EXPECT_EQ("stdin: s3cret pass", lines.back());
    for (const std::string& line : lines) {
        if (line.compare(0, 4, "arg:") == 0) {
            EXPECT_EQ(std::string::npos, line.find("s3cret")) << line;
        }
    }
    EXPECT_EQ(0, kill(pid, 0)) << "still running";

    queue->SetAssignmentDisconnected(assignment.m_SessionId);
    ASSERT_TRUE(finished(*run));
    EXPECT_TRUE(run->result.get());
    EXPECT_EQ("", run->errorText);
    EXPECT_EQ(CxAssignmentState::Disconnected, state(assignment));
    EXPECT_NE(0, kill(pid, 0)) << "killed and reaped";
}

// The test process's standard output and error, each sent to a file of its own
// while this lives: a child started meanwhile inherits them.
class OwnStreams
{
public:
    OwnStreams()
    {
        fflush(stdout);
        fflush(stderr);
        for (int fd : {1, 2}) {
            m_saved[fd - 1] = dup(fd);
            const int file = open(m_files.file(name(fd)).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            dup2(file, fd);
            close(file);
        }
    }
    ~OwnStreams() { restore(); }
    OwnStreams(const OwnStreams&) = delete;
    OwnStreams& operator=(const OwnStreams&) = delete;
    void restore()
    {
        fflush(stdout);
        fflush(stderr);
        for (int fd : {1, 2})
            if (m_saved[fd - 1] >= 0) {
                dup2(m_saved[fd - 1], fd);
                close(m_saved[fd - 1]);
                m_saved[fd - 1] = -1;
            }
    }
    std::string output() const { return TestSupport::readFile(m_files.file(name(1))); }
    std::string errors() const { return TestSupport::readFile(m_files.file(name(2))); }

private:
    static std::string name(int fd) { return fd == 1 ? "out" : "err"; }
    TestSupport::TempDir m_files;
    int m_saved[2] = {-1, -1};
};

// rdesktop's output never goes into the password pipe: with Debug 0 both its
// streams go to the null device, with Debug set each goes to the client's own
// stream (standard output to standard output, errors to errors).
TEST_F(RdesktopSession, its_output_goes_to_the_null_device_or_with_debug_to_the_clients_own_streams)
{
    fake.flag("end-at-once");
    const int debugBefore = DebugValue();
    const char* const errorLine = "rdesktop: a line of its own on standard error";
    for (const int debug : {0, 1}) {
        SCOPED_TRACE("Debug " + std::to_string(debug));
        CxPasswordHelper::GetInstance()->SetPassword("alice", "pw");
        CxAssignment a = queue.AddActive("10.1.2." + std::to_string(10 + debug), 1);
        const size_t before = fake.runs().size();
        SetDebugValue(debug);
        OwnStreams streams;
        auto run = connect(a);
        const bool ended = finished(*run);
        streams.restore();
        SetDebugValue(debugBefore);
        ASSERT_TRUE(ended);
        ASSERT_EQ(before + 1, fake.runs().size());
        EXPECT_EQ("stdin: pw", fake.runs().back().second.back()) << "the password alone came through the pipe";
        const std::string output = streams.output();
        const std::string errors = streams.errors();
        if (debug == 0) {
            EXPECT_EQ(std::string::npos, output.find('\0')) << "nothing of rdesktop's on standard output";
            EXPECT_EQ(std::string::npos, errors.find(errorLine));
        } else {
            EXPECT_GE(std::count(output.begin(), output.end(), '\0'), 80 * 1024) << "all of its output";
            EXPECT_EQ(std::string::npos, output.find(errorLine));
            EXPECT_NE(std::string::npos, errors.find(errorLine));
        }
    }
}

TEST_F(RdesktopSession, an_rdesktop_that_ends_disconnects_the_assignment_and_without_a_password_reads_nothing)
{
    fake.flag("end-at-once");
    auto run = connect(assignment);
    ASSERT_TRUE(finished(*run));
    EXPECT_TRUE(run->result.get());
    EXPECT_EQ(CxAssignmentState::Disconnected, state(assignment));
    ASSERT_EQ(1u, fake.runs().size());
    const std::vector<std::string> lines = fake.runs()[0].second;
    EXPECT_EQ("stdin: ", lines.back()) << "the pipe was closed empty";
    EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), "arg: -p"));
}

// The user cancels the receiver's prompt for the password: nothing stands for
// a password afterwards, so a later rdesktop of that user gets none (no "-p",
// an empty pipe), and the store has none for a reconnect to take.
TEST_F(RdesktopSession, after_a_cancelled_prompt_of_the_receiver_rdesktop_gets_no_password_nor_a_reconnect)
{
    application.answers = {{"", ""}}; // the user cancels
    CxAssignment receiverSession = queue.AddActive("desk7");
    CxLumoReceiverSessionEventsPtr events =
        new CxLumoReceiverSessionEvents("alice", "CORP", false, 800, 600, receiverSession, "desk7", false);
    bool ok = true;
    std::string user, password;
    ASSERT_TRUE(AnswerWhile([&] { events->OnPromptUsernamePassword(ok, user, password); }));
    ASSERT_FALSE(ok);
    ASSERT_TRUE(application.HasLine(
        "credentials: This connection needs to be re-authenticated.  Please enter your password."));
    EXPECT_FALSE(CxPasswordHelper::GetInstance()->IsPasswordForUserInStore("alice")) << "a reconnect asks again";

    fake.flag("end-at-once");
    auto run = connect(assignment);
    ASSERT_TRUE(finished(*run));
    ASSERT_EQ(1u, fake.runs().size());
    const std::vector<std::string> lines = fake.runs()[0].second;
    EXPECT_EQ("stdin: ", lines.back()) << "the pipe was closed empty";
    EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), "arg: -p"));
}

TEST_F(RdesktopSession, a_start_failure_fails_the_assignment)
{
    fake.flag("unrunnable-after-query"); // found and accepted, then cannot be executed
    auto run = connect(assignment);
    ASSERT_TRUE(finished(*run));
    EXPECT_FALSE(run->result.get());
    EXPECT_EQ(CxAssignmentState::Failed, state(assignment));

    CxAssignment other = queue.AddActive("10.1.2.4", 1);
    FakeRdesktop::remove();
    run = connect(other);
    ASSERT_TRUE(finished(*run));
    EXPECT_FALSE(run->result.get());
    EXPECT_EQ(CxAssignmentState::Failed, state(other)) << "not left Connecting for ever";
}

// The connect ends while its rdesktop still runs, and the next connect numbers
// its assignments from 0 again: the launcher reports on its own assignment
// only, never on the next connect's entry that got the same id, and its
// rdesktop goes with the connect.
TEST_F(RdesktopSession, a_launcher_of_an_ended_connect_leaves_the_next_connects_entry_alone)
{
    CxSessionIdSingleton::Reset();
    const CxAssignment first = queue.AddActive("10.1.2.3", 1);
    auto run = connect(first);
    ASSERT_TRUE(WaitFor([&] { return fake.runs().size() == 1; }));
    const int pid = fake.runs()[0].first;
    ASSERT_TRUE(WaitFor([&] { return state(first) == CxAssignmentState::Connected; }));

    queue->Clear();
    CxSessionIdSingleton::Reset();
    const CxAssignment next = queue.AddActive("10.1.2.4", 1);
    ASSERT_EQ(next.m_SessionId, first.m_SessionId);
    // However the first rdesktop ends (its connect's end, or its user), its
    // launcher finishes.
    kill(pid, SIGTERM);
    ASSERT_TRUE(finished(*run));
    EXPECT_EQ(CxAssignmentState::Pending, state(next)) << "the ended connect's launcher marked the next connect's entry";
}

} // namespace
