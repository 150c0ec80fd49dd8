#include "PidFile.h"
#include "PrivateFolders.h"
#include "ProcessUtils.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

using TestSupport::TempDir;

// A child running this same program (fork without exec), which ends with 42
// when SIGUSR1 arrives; of another user when uid is not -1 (as a client of
// that user is: its /proc entry that user's, its executable hidden from others).
pid_t startTwin(uid_t uid = static_cast<uid_t>(-1))
{
    // SIGUSR1 stays blocked until the child's handler is in place, so an early
    // signal waits instead of ending the child.
    sigset_t usr1, old;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, &old);
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGUSR1, [](int) { _exit(42); });
        if (uid != static_cast<uid_t>(-1) && (setgid(uid) != 0 || setuid(uid) != 0 || prctl(PR_SET_DUMPABLE, 1) != 0))
            _exit(3);
        sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
        for (int i = 0; i < 300; ++i)
            usleep(100000);
        _exit(0);
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return pid;
}

pid_t startOtherProgram()
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 500 && ExecutableOfProcess(pid) != "/usr/bin/sleep" && ExecutableOfProcess(pid) != "/bin/sleep"; ++i)
        usleep(10000);
    return pid;
}

// The pid file at its fixed place, in a /tmp of the test's own.
class PidFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_PRIVATE_FOLDERS(folders);
        unlink(path.c_str());
    }
    std::string pidText(int pid) { return std::to_string(pid) + "\n"; }
    void write(const std::string& content) { ClientTest::PrivateFolders::Write(path, content); }
    ClientTest::PrivateFolders folders{{"/tmp"}};
    TempDir dir;
    const std::string path = "/tmp/.morvik.pid";
};

TEST_F(PidFileTest, first_start_writes_its_pid_and_removes_it_at_the_end)
{
    {
        PidFile guard;
        EXPECT_FALSE(guard.IsRunning());
        EXPECT_EQ(TestSupport::readFile(path), pidText(getpid()));
    }
    EXPECT_FALSE(TestSupport::fileExists(path)) << "the owner leaves no pid file";
}

// A pid that another program has taken since its client ended (or one
// planted there) is no client: it is taken over, and never signalled
// (SIGUSR1 would end it).
TEST_F(PidFileTest, stale_empty_or_own_or_foreign_program_pid_is_taken_over)
{
    const pid_t other = startOtherProgram();
    for (const std::string& content : {std::string("999999\n"), std::string(""), std::string("garbage"),
                                       pidText(getpid()), pidText(other)}) {
        write(content);
        PidFile guard;
        guard.SignalRunning();
        EXPECT_FALSE(guard.IsRunning()) << content;
        EXPECT_EQ(TestSupport::readFile(path), pidText(getpid())) << content;
    }
    EXPECT_EQ(waitpid(other, nullptr, WNOHANG), 0) << "the other program was signalled";
    unlink(path.c_str());
    EXPECT_EQ(PidFile().ReadPid(), -1);
    // The first line counts, read as a decimal number up to its first non-digit.
    for (const auto& [content, pid] : {std::pair<const char*, int>{"  77abc\n", 77}, {"\n77\n", 0}}) {
        write(content);
        EXPECT_EQ(PidFile().ReadPid(), pid) << content;
    }
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
}

TEST_F(PidFileTest, a_running_twin_is_found_and_handed_over_to)
{
    const pid_t twin = startTwin();
    write(pidText(twin));
    {
        PidFile guard;
        EXPECT_TRUE(guard.IsRunning());
        guard.SignalRunning();
    }
    int status = 0;
    ASSERT_EQ(waitpid(twin, &status, 0), twin);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
    EXPECT_EQ(TestSupport::readFile(path), pidText(twin)); // not the owner: left alone
}

// The pid file is one per machine: a client of another user counts as
// running, whether its executable can be read (by root) or only its command
// name (by anyone else); it is never signalled.
TEST_F(PidFileTest, a_client_of_another_user_counts_as_running_and_gets_no_signal)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a process of another user needs root";
    const uid_t twinUser = 65534, checkerUser = 65533;
    const pid_t twin = startTwin(twinUser);
    struct stat entry = {};
    const std::string proc = "/proc/" + std::to_string(twin);
    for (int i = 0; i < 3000 && (stat(proc.c_str(), &entry) != 0 || entry.st_uid != twinUser); ++i)
        usleep(10000); // until the twin has become the other user
    ASSERT_EQ(entry.st_uid, twinUser);
    write(pidText(twin));
    for (const bool checkerIsRoot : {true, false}) {
        const pid_t checker = fork();
        if (checker == 0) {
            if (!checkerIsRoot && (setgid(checkerUser) != 0 || setuid(checkerUser) != 0))
                _exit(3);
            bool running;
            {
                PidFile guard; // goes before the end: an owner would remove the file
                running = guard.IsRunning();
                guard.SignalRunning();
            }
            _exit(running ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(waitpid(checker, &status, 0), checker);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (checkerIsRoot ? "root" : "another user") << " took the other user's client for none";
    }
    EXPECT_EQ(waitpid(twin, nullptr, WNOHANG), 0) << "the other user's client was signalled";
    EXPECT_EQ(TestSupport::readFile(path), pidText(twin));
    kill(twin, SIGKILL);
    waitpid(twin, nullptr, 0);
}

TEST_F(PidFileTest, a_link_is_not_followed)
{
    const std::string victim = dir.write("victim", "keep");
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    PidFile guard;
    EXPECT_EQ(guard.ReadPid(), -1);
    EXPECT_FALSE(guard.IsRunning());
    EXPECT_EQ(TestSupport::readFile(victim), "keep");
    EXPECT_EQ(TestSupport::readFile(path), pidText(getpid()));
}

} // namespace
