// The hot-plug listener: requests from the announcing program reach the USB
// manager's signals; broken clients, strangers' paths and other users do not.
#include "HotPlugAnnouncer.h"
#include "InjectorMsg.h"
#include "LogCapture.h"
#include "UsbManager.h"
#include "UsbPaths.h"
#include "UsbTestKit.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <thread>

using namespace UsbTestKit;
using FakeUsb::announce;
using FakeUsb::announceBytes;

namespace {

// The beginning shared by the log lines for refused requests. Each case appends the reason it
// expects.
const char* const ProcessLine = "ERROR - virtual void InjectorThread::ProcessRequest(injectorMsg&)";

// Runs each test against a listener that already serves. The fake driver is declared first, so it
// is in place before the manager is asked for, and it is destroyed last.
class HotPlugSocket : public ::testing::Test
{
protected:
    HotPlugSocket() : manager(UsbManager::Instance())
    {
        // The listener runs in its own thread, so returning from this call does not mean that it
        // can be reached yet. The loop below waits for that.
        manager->HotPlugEnable(true);
        // Taking connections, not only there: the socket file is made by the
        // bind, before the listener listens. A request that asks for nothing is
        // served without a trace.
        EXPECT_TRUE(waitUntil([] {
            return announce(injectorMsg::NoAction, "/dev/ostrelusb0", UsbPaths::socketPath());
        }));
    }
    // The body of a destructor runs before the members are destroyed, so the listener is halted
    // while the fake driver and the session it reports to still exist.
    ~HotPlugSocket() override { manager->HotPlugEnable(false); }

    FakeUsb::FakeUsbDriver driver;
    // The manager is one shared instance that outlives the fixture. It is not owned here, so its
    // listener has to be switched off again after each test.
    UsbManager* manager;
    SessionStandIn session;
};

} // namespace

TEST_F(HotPlugSocket, arrivals_and_removals_reach_the_manager_once_each)
{
    TestSupport::LogCapture log(2);
    ASSERT_TRUE(announce(injectorMsg::DeviceArrived, "/dev/ostrelusb3", UsbPaths::socketPath()));
    // Sent between the two real requests, it must add no notice: the list below holds exactly two
    // entries, an arrival marked + and a removal marked -.
    ASSERT_TRUE(announce(injectorMsg::NoAction, "/dev/ostrelusb4", UsbPaths::socketPath()));
    ASSERT_TRUE(announce(injectorMsg::DeviceRemoved, "/dev/ostrelusb3", UsbPaths::socketPath()));
    // Requests are served in another thread, so the notices are waited for and not expected as
    // soon as the sending returns.
    ASSERT_TRUE(waitUntil([&] { return session.notices().size() == 2; }));
    EXPECT_EQ(session.notices(), (std::vector<std::string>{"+/dev/ostrelusb3", "-/dev/ostrelusb3"}));
    EXPECT_EQ(log.text(), "");
}

TEST_F(HotPlugSocket, unknown_types_and_foreign_paths_are_refused)
{
    struct Case
    {
        std::int32_t type;
        std::string path;
        std::string line;
    };
    // The first two cases have types outside the known ones. The others have a known type but a
    // path that is not a node: a different file, a node's path that goes on with further parts,
    // and the node name without its number.
    const Case cases[] = {
        {3, "/dev/ostrelusb3", " - received unknown message"},
        {-1, "/dev/ostrelusb3", " - received unknown message"},
        {0, "/etc/passwd", " - refused device path"},
        {0, "/dev/ostrelusb3/../../etc/shadow", " - refused device path"},
        {2, "/dev/ostrelusb", " - refused device path"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the same line logged by the case before cannot
        // satisfy this one.
        TestSupport::LogCapture log(2);
        ASSERT_TRUE(announce(c.type, c.path, UsbPaths::socketPath()));
        EXPECT_TRUE(waitUntil([&] { return log.contains(std::string(ProcessLine) + c.line); })) << c.path;
    }
    // The path field is filled to its last byte: after the 14 characters of /dev/ostrelusb come
    // sevens and no terminating zero. It looks like a numbered node, but reading it as a string
    // would run past the field.
    injectorMsg unterminated{};
    unterminated.type = injectorMsg::DeviceArrived;
    std::memset(unterminated.devicePath, '7', sizeof unterminated.devicePath);
    std::memcpy(unterminated.devicePath, "/dev/ostrelusb", 14);
    TestSupport::LogCapture log(2);
    ASSERT_TRUE(announceBytes(&unterminated, sizeof unterminated, UsbPaths::socketPath()));
    EXPECT_TRUE(waitUntil([&] { return log.contains(std::string(ProcessLine) + " - refused device path"); }));
    // Checked once at the end for all the requests above: none of them may have reached the
    // session.
    EXPECT_TRUE(session.notices().empty());
}

TEST_F(HotPlugSocket, a_request_in_pieces_is_read_whole_and_only_the_first_counts)
{
    injectorMsg requests[2] = {};
    requests[0].type = injectorMsg::DeviceArrived;
    std::strcpy(requests[0].devicePath, "/dev/ostrelusb7");
    requests[1].type = injectorMsg::DeviceArrived;
    std::strcpy(requests[1].devicePath, "/dev/ostrelusb8");
    // The last two arguments make the request arrive in pieces, so a listener that took the first
    // piece for the whole would not announce node 7.
    ASSERT_TRUE(announceBytes(&requests[0], sizeof requests[0], UsbPaths::socketPath(), 100, 50));
    // Two whole requests over one connection. The listener serves the first, for node 7, and the
    // second, for node 8, has to be dropped.
    ASSERT_TRUE(announceBytes(requests, sizeof requests, UsbPaths::socketPath()));
    ASSERT_TRUE(waitUntil([&] { return session.notices().size() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // room for a wrong third notice
    // Node 7 twice: once from the request in pieces and once from the pair. An entry for node 8
    // would mean that the second request was served too.
    EXPECT_EQ(session.notices(), (std::vector<std::string>{"+/dev/ostrelusb7", "+/dev/ostrelusb7"}));
}

TEST_F(HotPlugSocket, a_client_that_stops_short_is_logged_and_ignored)
{
    TestSupport::LogCapture log(2);
    injectorMsg request{};
    request.type = injectorMsg::DeviceArrived;
    std::strcpy(request.devicePath, "/dev/ostrelusb3");
    // Sends the first 100 bytes of the request and no more, so the listener's read of a whole
    // request ends in an error.
    ASSERT_TRUE(announceBytes(&request, 100, UsbPaths::socketPath()));
    EXPECT_TRUE(waitUntil([&] { return log.contains("ERROR - virtual void InjectorThread::run() - failure on socket read"); }));
    EXPECT_TRUE(session.notices().empty());
}

TEST_F(HotPlugSocket, the_socket_is_its_owners_alone)
{
    struct stat info{};
    ASSERT_EQ(stat(UsbPaths::socketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask keeps the permission bits and drops the file type. Mode 0600 leaves reading and
    // writing to the owner.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

namespace {

// Sends one arrival request from a child process running as the user nobody;
// returns 0 when connected (the listener may close before the request is
// written), 2 when the socket refused the connect for permissions.
int announceAsNobody(const std::string& socketPath)
{
    sockaddr_un address{};
    // The path needs room for its terminating zero, so a length equal to the field is already too
    // long for the copy below.
    if (socketPath.size() >= sizeof address.sun_path)
        return -1;
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.c_str());
    // The address and the request are prepared before the fork. The listener's thread is running
    // in this process, and the child of a program with threads should do little more than make
    // system calls.
    injectorMsg request{};
    request.type = injectorMsg::DeviceArrived;
    std::strcpy(request.devicePath, "/dev/ostrelusb3");
    const pid_t child = fork();
    if (child == 0) {
        // The group has to change first: once the user is no longer root, the process may not
        // change its group any more.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(4);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        // EACCES is told apart from other failures, so that a missing socket, for example, gives 3
        // and does not pass for a refusal by permissions.
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            _exit(errno == EACCES ? 2 : 3);
        // The listener may have closed the connection already. Without MSG_NOSIGNAL the send would
        // then kill the child with SIGPIPE, and the caller would see -1 instead of 0.
        send(fd, &request, sizeof request, MSG_NOSIGNAL);
        // _exit leaves at once, without running the exit handlers and flushing the output buffers
        // that the child copied from the test program.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST_F(HotPlugSocket, another_user_can_neither_connect_nor_be_served)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    EXPECT_EQ(announceAsNobody(UsbPaths::socketPath()), 2) << "the socket's mode keeps others out";
    TestSupport::LogCapture log(2);
    // The temporary directories were made by root, owner only: let nobody through to the socket.
    chmod((driver.socketDirectory() + "..").c_str(), 0755);
    chmod(driver.socketDirectory().c_str(), 0755);
    // With the directories passable and the socket open to everybody, the file modes no longer
    // refuse anyone. What is left to refuse the client is the listener's own check of its user.
    chmod(UsbPaths::socketPath().c_str(), 0666);
    // Connecting now succeeds, hence 0. The refusal shows in the log and in the absence of a
    // notice.
    EXPECT_EQ(announceAsNobody(UsbPaths::socketPath()), 0);
    EXPECT_TRUE(waitUntil([&] { return log.contains("ERROR - virtual void InjectorThread::run() - refused a client of another user"); }));
    EXPECT_TRUE(session.notices().empty());
}

TEST_F(HotPlugSocket, halting_ends_the_listener_even_with_a_silent_client_connected)
{
    // Connected by hand and not through announce, because this client must send nothing and stay
    // connected.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    ASSERT_LT(UsbPaths::socketPath().size(), sizeof address.sun_path);
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, UsbPaths::socketPath().c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(150)); // the listener is now reading
    // The client stays connected and silent until halting has returned, or gave up on it.
    std::future<void> halted =
        std::async(std::launch::async, [&] { manager->HotPlugEnable(false); });
    // Noted before the client is closed. Closing it would also release a listener that is stuck
    // reading, and the result would then look the same as a proper halt.
    const bool ended = halted.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    close(fd); // lets a listener that waits for its client go
    // The task refers to local variables, so it has to finish before this function ends.
    halted.wait();
    EXPECT_TRUE(ended) << "halting waited for the silent client";
    EXPECT_NE(access(UsbPaths::socketPath().c_str(), F_OK), 0)
        << "the socket file goes with the listener";
}

TEST(HotPlugListener, a_stale_socket_file_does_not_stop_the_listener)
{
    FakeUsb::FakeUsbDriver driver;
    // An ordinary file now occupies the path. A bind to an existing path fails with EADDRINUSE, so
    // the listener has to clear it away first.
    std::ofstream(UsbPaths::socketPath()) << "left over";
    UsbManager* manager = UsbManager::Instance();
    SessionStandIn session;
    manager->HotPlugEnable(true);
    EXPECT_TRUE(waitUntil([&] { return announce(injectorMsg::DeviceArrived, "/dev/ostrelusb3", UsbPaths::socketPath()); }));
    EXPECT_TRUE(waitUntil([&] { return session.notices().size() == 1; }));
    manager->HotPlugEnable(false);
    manager->HotPlugEnable(true); // a new listener each time
    // The second listener has to be reachable at the same path as the first, so halting and
    // starting again is covered too.
    EXPECT_TRUE(waitUntil([&] { return announce(injectorMsg::DeviceRemoved, "/dev/ostrelusb3", UsbPaths::socketPath()); }));
    EXPECT_TRUE(waitUntil([&] { return session.notices().size() == 2; }));
    // There is no fixture here to do it: the listener has to stop before the session and the fake
    // driver are destroyed.
    manager->HotPlugEnable(false);
}

TEST(HotPlugListener, without_a_socket_directory_the_listener_ends_with_one_line)
{
    FakeUsb::FakeUsbDriver driver;
    // With its directory gone the socket cannot be bound. rmdir removes a directory only when it
    // is empty, which it is before any listener has run.
    rmdir(driver.socketDirectory().c_str());
    TestSupport::LogCapture log(2);
    UsbManager* manager = UsbManager::Instance();
    manager->HotPlugEnable(true);
    EXPECT_TRUE(waitUntil([&] { return log.contains("ERROR - virtual void InjectorThread::run() - no hot-plug socket"); }));
    // Needs no wait of its own: the factory reports the failed bind before the listener can say
    // that it has no socket.
    EXPECT_TRUE(log.contains("ERROR - CServerDomainSocketFactory::makeIpc: bind address to socket failed"));
    manager->HotPlugEnable(false);
}
