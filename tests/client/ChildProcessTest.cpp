/*
 * Runs small shell scripts through the process objects of CxProcessFactory and checks what the
 * children saw and how their end is collected. The fixture writes the scripts into a temporary
 * directory, and make() points a new process object at one by directory and name. Apart from the
 * sleeper, the scripts report through the file named in OUT, which a test passes with
 * AddEnvironment and reads once the child has ended. A detached child has to be waited for first,
 * while one run to completion is already over when Start returns.
 */
#include "CxProcessFactory.h"
#include "DebugLog.h"
#include "ProcessUtils.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <optional>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ostrel_dovra_clientlib::CxProcess;
using ostrel_dovra_clientlib::CxProcessFactory;

namespace {

using TestSupport::TempDir;

// A program that records its arguments, working directory and environment.
class ChildProcessTest : public ::testing::Test
{
protected:
    ChildProcessTest()
    {
        // The first redirection truncates the file and the later ones append, so it holds $0 and
        // the arguments, then the directory, then the sorted environment. Tools are called by full
        // path because a detached child inherits no PATH.
        script("record", "#!/bin/sh\nfor a in \"$0\" \"$@\"; do echo \"arg:$a\"; done > \"$OUT\"\n"
                         "echo \"cwd:$(/bin/pwd)\" >> \"$OUT\"\n/usr/bin/env | /usr/bin/sort >> \"$OUT\"\n");
        // exec replaces the shell, so the pid from Start is that of sleep itself and killing it
        // leaves no orphan behind.
        script("sleeper", "#!/bin/sh\nexec /bin/sleep 30\n");
        // $$ is the shell's pid, so the link read is the standard error the script was started
        // with.
        script("stderr", "#!/bin/sh\n/bin/readlink /proc/$$/fd/2 > \"$OUT\"\n");
    }
    void script(const std::string& name, const std::string& text)
    {
        // The execute bits are needed because the script itself is started as the program.
        chmod(dir.write(name, text).c_str(), 0755);
    }
    std::unique_ptr<CxProcess> make(const std::string& name)
    {
        // The pointer owns the process object, so a test left early by a failed ASSERT still
        // deletes it, which also stops a running child.
        std::unique_ptr<CxProcess> p(CxProcessFactory::CreateProcess());
        p->SetPath(dir.path());
        p->SetName(name);
        return p;
    }
    // Waits for a detached child to end, without reaping it; its exit
    // status, or -1 when it ended otherwise.
    static int waitForZombie(CxProcess& p)
    {
        siginfo_t info{};
        // WNOWAIT leaves the ended child for a later Wait to collect. Only an interrupted call is
        // repeated; after another failure info stays zeroed and the result is -1.
        while (waitid(P_PID, static_cast<id_t>(p.GetPid()), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        return info.si_code == CLD_EXITED ? info.si_status : -1;
    }
    TempDir dir;
};

TEST_F(ChildProcessTest, detached_child_gets_its_arguments_directory_and_only_the_added_environment)
{
    auto p = make("record");
    p->AddArgument("-a");
    // A shell would run the part after the semicolon and create pwned in the child's working
    // directory, which is where the test looks for it.
    p->AddArgument("b c; touch pwned");
    p->AddEnvironment("OUT", dir.file("out"));
    p->AddEnvironment("ZED", "1");
    // The first value given for a name wins; otherwise the script would write to a file called
    // "ignored".
    p->AddEnvironment("OUT", "ignored");
    p->Start();
    ASSERT_GT(p->GetPid(), 0);
    // Wait does not block on a running child but returns false, so the child's end must be awaited
    // here.
    waitForZombie(*p);
    EXPECT_TRUE(p->IsZombie());
    // Until it is reaped an ended child still counts as running; the successful Wait below sets
    // the pid to 0 and flips both answers.
    EXPECT_TRUE(p->IsRunning());
    EXPECT_FALSE(p->HasExited());
    EXPECT_TRUE(p->Wait());
    EXPECT_EQ(p->GetPid(), 0);
    EXPECT_FALSE(p->IsRunning());
    EXPECT_TRUE(p->HasExited());
    EXPECT_FALSE(p->Wait());

    const std::string out = TestSupport::readFile(dir.file("out"));
    // One contiguous match proves the order and that no argument was split, dropped or added.
    EXPECT_NE(out.find("arg:" + dir.file("record") + "\narg:-a\narg:b c; touch pwned\ncwd:" + dir.path() + "\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("OUT=" + dir.file("out") + "\n"), std::string::npos);
    EXPECT_NE(out.find("ZED=1\n"), std::string::npos);
    EXPECT_EQ(out.find("HOME="), std::string::npos);
    EXPECT_FALSE(TestSupport::fileExists(dir.file("pwned")));
}

TEST_F(ChildProcessTest, run_to_completion_passes_arguments_without_a_shell_and_keeps_our_environment)
{
    // Whatever the caller of the tests has set: the variable the child gets
    // over it is the child's alone.
    const auto ownOut = []() -> std::optional<std::string> {
        // Copied because a later change of the environment may invalidate the pointer; nullopt
        // keeps an unset variable apart from an empty one.
        const char* value = getenv("OUT");
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const std::optional<std::string> before = ownOut();
    auto p = make("record");
    p->SetWaitForCompletion();
    p->AddArgument("$(touch pwned)");
    p->AddArgument("x y");
    p->AddEnvironment("OUT", dir.file("out"));
    p->Start();
    EXPECT_EQ(p->GetPid(), 0);
    const std::string out = TestSupport::readFile(dir.file("out"));
    EXPECT_NE(out.find("arg:$(touch pwned)\narg:x y\n"), std::string::npos) << out;
    EXPECT_NE(out.find("PATH="), std::string::npos); // the client's environment is inherited
    EXPECT_FALSE(TestSupport::fileExists(dir.file("pwned")));
    EXPECT_EQ(ownOut(), before); // and not changed
    p->Stop();
}

// A child starts with no signal blocked, whatever its starting thread blocks
// (the service calls block SIGPIPE while they write): a blocked SIGPIPE or
// SIGTERM would stay blocked in the program across its exec. Both modes.
TEST_F(ChildProcessTest, a_child_starts_with_no_signal_blocked_whatever_its_starting_thread_blocks)
{
    script("mask", "#!/bin/sh\nexec /bin/grep SigBlk /proc/self/status > \"$OUT\"\n");
    for (const bool toCompletion : {false, true}) {
        SCOPED_TRACE(toCompletion ? "run to completion" : "detached");
        const std::string out = dir.file(toCompletion ? "waited" : "detached");
        sigset_t blocked, before;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGPIPE);
        sigaddset(&blocked, SIGTERM);
        // Blocked before Start, so the child is created from a thread with both signals blocked.
        // Signals 13 and 15 are bits 12 and 14, so an inherited mask would read ...5000 instead of
        // all zeros.
        ASSERT_EQ(0, pthread_sigmask(SIG_BLOCK, &blocked, &before));
        auto p = make("mask");
        if (toCompletion)
            p->SetWaitForCompletion();
        p->AddEnvironment("OUT", out);
        p->Start();
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (!toCompletion) {
            waitForZombie(*p);
            EXPECT_TRUE(p->Wait());
        }
        EXPECT_EQ("SigBlk:\t0000000000000000\n", TestSupport::readFile(out));
    }
}

// Where the program's standard error goes: a detached program's to /dev/null
// unless the Debug value is set, a program run to completion always to the
// client's.
TEST_F(ChildProcessTest, standard_error_by_mode_and_debug_value)
{
    char own[4096] = "";
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/fd/2", own, sizeof own - 1);
    ASSERT_GT(length, 0);
    const std::string client(own, static_cast<size_t>(length));
    ASSERT_NE(client, "/dev/null") << "the test's own standard error must be something else";
    struct Case
    {
        bool toCompletion;
        int debug;
        std::string expected;
    };
    const Case cases[] = {
        {false, 0, "/dev/null"}, {false, DebugToStdout, client}, {true, 0, client}, {true, DebugToFile, client}};
    for (const Case& c : cases) {
        // Has to be set before Start, and goes back to 0 after each case so that the next one
        // begins from the same state.
        SetDebugValue(c.debug);
        auto p = make("stderr");
        p->AddEnvironment("OUT", dir.file("err"));
        if (c.toCompletion)
            p->SetWaitForCompletion();
        p->Start();
        if (!c.toCompletion) {
            ASSERT_GT(p->GetPid(), 0);
            p->WaitForExit();
        }
        SetDebugValue(0);
        EXPECT_EQ(TestSupport::readFile(dir.file("err")), c.expected + "\n")
            << (c.toCompletion ? "run to completion" : "detached") << ", Debug " << c.debug;
    }
}

// Start still reports a pid for a missing program and the child ends with status 0, so neither
// value tells a caller that nothing was executed.
TEST_F(ChildProcessTest, a_program_that_cannot_be_executed_ends_at_once_with_status_0)
{
    auto p = make("no-such-program");
    p->Start();
    ASSERT_GT(p->GetPid(), 0);
    EXPECT_EQ(waitForZombie(*p), 0);
    EXPECT_TRUE(p->IsZombie());
    EXPECT_TRUE(p->Wait());
    EXPECT_FALSE(p->IsRunning());
    EXPECT_TRUE(p->HasExited());

    auto toCompletion = make("no-such-program");
    toCompletion->SetWaitForCompletion();
    toCompletion->Start();
    EXPECT_EQ(toCompletion->GetPid(), 0);
}

TEST_F(ChildProcessTest, stop_kills_and_reaps_and_deleting_stops)
{
    auto p = make("sleeper");
    p->Stop(); // never started: nothing
    EXPECT_FALSE(p->Wait());
    p->Start();
    // Kept in a copy because Stop sets the object's own pid to 0.
    const int pid = p->GetPid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(p->IsRunning());
    EXPECT_FALSE(p->Wait());
    p->Stop();
    EXPECT_EQ(p->GetPid(), 0);
    EXPECT_FALSE(IsProcessRunning(pid));
    p->Stop();

    auto q = make("sleeper");
    q->Start();
    const int other = q->GetPid();
    ASSERT_GT(other, 0);
    // Deleting the object of a running child must end that child too, without a call to Stop.
    q.reset();
    EXPECT_FALSE(IsProcessRunning(other));
}

} // namespace
