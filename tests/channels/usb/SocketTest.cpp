// The receiver's stream sockets: whole and timed reads, accepting with a time
// limit, the wire forms of the stream operators, options and the factories.
#include "CDomainSocket.h"
#include "CTcpSocket.h"
#include "Exception.h"
#include "HangWatch.h"
#include "LogCapture.h"
#include "SocketFactories.h"
#include "SysException.h"
#include "TempDir.h"
#include "TimerException.h"
#include "UsbTestKit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

using UsbTestKit::Bytes;
using Clock = std::chrono::steady_clock;

namespace {

// A connected pair: the socket under test and the raw peer descriptor.
struct Pair
{
    // The first descriptor goes to the socket under test, which takes charge of it. The second
    // stays raw, so that tests can send exact bytes and close their end whenever they like.
    Pair()
    {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        socket.reset(new CDomainSocket(fds[0]));
        peer = fds[1];
    }
    ~Pair()
    {
        // A test that closes the peer itself sets it to -1. Otherwise the number would be closed a
        // second time, when it may already belong to another file.
        if (peer >= 0)
            close(peer);
    }
    // ASSERT_EQ returns from this function alone, so the test that called it goes on after a
    // failed write.
    void send(const Bytes& bytes) { ASSERT_EQ(write(peer, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    // Expects the bytes in a single read, which works for the few bytes that these tests exchange.
    // EXPECT_EQ is used because the fatal form needs a function that returns nothing.
    Bytes receive(std::size_t size)
    {
        Bytes bytes(size);
        EXPECT_EQ(read(peer, bytes.data(), size), ssize_t(size));
        return bytes;
    }

    std::unique_ptr<CDomainSocket> socket;
    int peer = -1;
};

} // namespace

TEST(Socket, read_waits_for_every_byte_and_fails_when_the_peer_goes)
{
    Pair pair;
    std::thread writer([&] {
        for (int part = 0; part < 3; ++part) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            // The parts are 100, 100 and 68 bytes, 268 together, and each is filled with its own
            // number. The last byte of the whole read is therefore 2.
            pair.send(Bytes(part == 2 ? 68 : 100, static_cast<std::uint8_t>(part)));
        }
    });
    Bytes whole(268);
    pair.socket->Read(whole.data(), 268);
    writer.join();
    EXPECT_EQ(whole[267], 2);

    // Only 100 of the 268 bytes are there when the peer goes, so the read has to report the loss
    // and not return a partial result.
    pair.send(Bytes(100, 9));
    close(pair.peer);
    pair.peer = -1;
    try {
        pair.socket->Read(whole.data(), 268);
        FAIL() << "read past the end";
    } catch (const ZyrUtilities::SysException& e) {
        EXPECT_STREQ(e.what(), "CSocket::Read: Connection lost");
    }
}

TEST(Socket, timed_read_has_one_budget_for_the_whole_read)
{
    // One byte every 400 ms, seven in all: never the eight asked for. A budget restarted by
    // each arrival would last until the seventh byte and a second more.
    Pair pair;
    // Lets the writer stop early once the read is over, so the test does not sit through all seven
    // pauses.
    std::atomic<bool> readEnded{false};
    std::atomic<int> sent{0};
    std::thread writer([&] {
        for (int i = 0; i < 7 && !readEnded; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            pair.send(Bytes(1, 1));
            ++sent;
        }
    });
    Bytes eight(8);
    const Clock::time_point start = Clock::now();
    // With a budget of 1000 milliseconds the bytes sent at about 400 and 800 arrive in time, and
    // the read gives up with two of eight. A restarted budget would end near 2800 + 1000
    // milliseconds.
    EXPECT_THROW(pair.socket->TimedRead(eight.data(), 8, 1000), ZyrUtilities::TimerException);
    const auto elapsed = Clock::now() - start;
    // Taken before the writer is told to stop and joined, since it may still send a byte in
    // between.
    const int sentBeforeTheEnd = sent;
    readEnded = true;
    // The thread uses the pair and both counters, so it has to end before they go out of scope.
    writer.join();
    EXPECT_GE(elapsed, std::chrono::milliseconds(950));
    EXPECT_LT(sentBeforeTheEnd, 7) << "the budget does not restart with each arrival";
}

// A socket numbered past what a select set holds (1024) is waited for as any
// other: the wait touches nothing beyond it.
TEST(Socket, a_socket_numbered_past_a_select_set_is_read_with_a_time_limit)
{
    const int high = 1600;
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur <= static_cast<rlim_t>(high)) {
        // One more than the number wanted, because the limit itself is the first number not
        // allowed. A hard limit below that leads to the skip further down.
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, high + 1);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
        if (limit.rlim_cur <= static_cast<rlim_t>(high))
            GTEST_SKIP() << "this program may not open descriptor " << high;
    }
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ASSERT_EQ(dup2(fds[0], high), high);
    close(fds[0]);
    // The socket takes over descriptor 1600, so only the peer's end is closed by hand below.
    CDomainSocket socket(high);
    ASSERT_EQ(write(fds[1], "abcd", 4), 4);
    Bytes four(4);
    socket.TimedRead(four.data(), 4, 2000);
    EXPECT_EQ(four, (Bytes{'a', 'b', 'c', 'd'}));
    close(fds[1]);
}

TEST(Socket, a_timed_read_without_budget_still_takes_the_bytes_already_there)
{
    Pair pair;
    pair.send(Bytes{1, 2, 3, 4});
    Bytes four(4);
    // A budget of 0 means no waiting, not no reading: four bytes are ready, and they are taken.
    pair.socket->TimedRead(four.data(), 4, 0);
    EXPECT_EQ(four, (Bytes{1, 2, 3, 4}));
    // The same budget with nothing left to read: now there would be something to wait for, so it
    // times out at once.
    EXPECT_THROW(pair.socket->TimedRead(four.data(), 1, 0), ZyrUtilities::TimerException);
}

TEST(Socket, timed_accept_returns_0_when_idle_and_1_with_a_client)
{
    TestSupport::TempDir dir("/tmp"); // short enough for a socket's path
    const std::string path = dir.file("listener");
    std::unique_ptr<CDomainSocket> listener(CServerDomainSocketFactory::Instance()->makeIpc(path.c_str()));
    ASSERT_TRUE(listener);
    CDomainSocket connection;
    const Clock::time_point start = Clock::now();
    // No client has connected yet, so the full 100 milliseconds pass. An idle listener is reported
    // by the result 0 and not by an exception.
    EXPECT_EQ(listener->TimedAccept(connection, 100), 0);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(90));
    // The connect completes as soon as the listener's queue holds the connection, before anyone
    // accepts it. That is why one thread can do both sides here.
    std::unique_ptr<CDomainSocket> client(CClientDomainSocketFactory::Instance()->makeIpc(path.c_str()));
    ASSERT_TRUE(client);
    EXPECT_EQ(listener->TimedAccept(connection, 100), 1);
    EXPECT_GE(connection.getSocketFiledesc(), 0);
    // Starts at a value other than the expected one, so a PeerUid that returned true without
    // writing its result would be noticed.
    uid_t uid = 99999;
    EXPECT_TRUE(connection.PeerUid(uid));
    EXPECT_EQ(uid, geteuid());
}

TEST(Socket, stream_operators_have_fixed_wire_forms)
{
    Pair pair;
    // Signed values take eight bytes: the low 32 bits, high byte first, and then four zeros. So -2
    // becomes FF FF FF FE 0 0 0 0, and 2^32 + 5 arrives as 5, its upper half lost. Unsigned and
    // short values take their own size, high byte first.
    const std::vector<std::pair<std::function<void()>, Bytes>> cases{
        {[&] { *pair.socket << -2; }, {0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0}},
        {[&] { *pair.socket << ((1L << 32) + 5); }, {0, 0, 0, 5, 0, 0, 0, 0}},
        {[&] { *pair.socket << static_cast<unsigned short>(0x1234); }, {0x12, 0x34}},
        {[&] { *pair.socket << 0x01020304u; }, {1, 2, 3, 4}},
        {[&] { *pair.socket << 'x'; }, {'x'}},
    };
    for (const auto& c : cases) {
        c.first();
        EXPECT_EQ(pair.receive(c.second.size()), c.second);
    }
    // The four bytes after each value are skipped when reading. The nines after the first value
    // show that they need not be zero, and that the second value starts after them.
    pair.send({0xFF, 0xFF, 0xFF, 0xFE, 9, 9, 9, 9, 0, 0, 0, 5, 0, 0, 0, 0});
    int small = 0;
    long large = 0;
    *pair.socket >> small >> large;
    EXPECT_EQ(small, -2);
    EXPECT_EQ(large, 5);

    pair.send({'a', 'b', 'c', 0, 'd', 'e'});
    std::string text;
    // The result counts the bytes received, 6, while the string stops at the first zero byte and
    // holds abc.
    EXPECT_EQ(pair.socket->Recv(text), 6);
    EXPECT_EQ(text, "abc");
}

// Whether the peer has gone: a peer that wrote has not, one that closed has.
// A socket without a descriptor has no peer and counts as dropped at once: a
// wait on no descriptor would never end.
TEST(Socket, connection_dropped_tells_a_live_peer_from_a_gone_one_and_needs_no_descriptor_to_say_so)
{
    Pair pair;
    // A byte that waits to be read must not be mistaken for the end of the connection, although
    // both make the socket readable.
    pair.send({1});
    EXPECT_FALSE(pair.socket->ConnectionDropped());
    close(pair.peer);
    pair.peer = -1;
    Bytes one(1);
    // The waiting byte is taken first, so that nothing but the end of the stream is left to be
    // seen.
    pair.socket->Read(one.data(), 1);
    EXPECT_TRUE(pair.socket->ConnectionDropped());

    const TestSupport::HangWatch watch("ConnectionDropped on a socket without a descriptor");
    CDomainSocket empty;
    EXPECT_TRUE(empty.ConnectionDropped());
}

TEST(Socket, nothing_is_done_without_a_descriptor)
{
    CDomainSocket empty;
    char buffer[4] = {};
    int value = 0;
    std::string text;
    // Each entry needs a descriptor. They are collected so that one loop can check that all are
    // refused with the same text.
    const std::vector<std::function<void()>> operations{
        [&] { empty.Listen(5); },
        [&] { empty.Bind("/tmp/none"); },
        [&] { empty.Connect("/tmp/none"); },
        [&] { empty.Read(buffer, 4); },
        [&] { empty.Write(buffer, 4); },
        [&] { empty.TimedRead(buffer, 4, 10); },
        [&] { empty.Send(buffer, 4, 0); },
        [&] { empty.Recv(text); },
        [&] { empty << 1; },
        [&] { empty.Shutdown(SHUT_RDWR); },
    };
    for (std::size_t i = 0; i < operations.size(); ++i) {
        try {
            operations[i]();
            ADD_FAILURE() << i << " ran";
        } catch (const ZyrUtilities::SysException&) {
            // A SysException would mean that the operation went on to a system call with no
            // descriptor, instead of stopping at the check before it.
            ADD_FAILURE() << i << " reached the system";
        } catch (const ZyrUtilities::Exception& e) {
            EXPECT_STREQ(e.what(), "not a valid socket descriptor") << i;
        }
    }
    // The option calls ask the system as they are, and report its refusal.
    TestSupport::LogCapture log(2);
    // The option calls report failure by returning 1 and logging a line, and do not throw as the
    // operations above do.
    EXPECT_EQ(empty.getDebug(value), 1);
    EXPECT_EQ(empty.setSocketBlocking(1), 1);
    EXPECT_EQ(empty.setLingerSeconds(3), 1);
    EXPECT_TRUE(log.contains("ERROR - CSocket::getDebug: SO_DEBUG get failed")) << log.text();
    EXPECT_TRUE(log.contains("ERROR - CSocket::setSocketBlocking: F_GETFL failed")) << log.text();
    EXPECT_TRUE(log.contains("ERROR - CSocket::setLingerSeconds: SO_LINGER set failed")) << log.text();
}

TEST(Socket, options_and_their_summary)
{
    Pair pair;
    CSocket& socket = *pair.socket;
    int on = -1, seconds = -1;
    // Each pair is the value set and the value expected back. Both 0 and -3 switch lingering off
    // and read back as 0 seconds, while 7 switches it on.
    for (const auto& c : {std::make_pair(0, 0), std::make_pair(-3, 0), std::make_pair(7, 7)}) {
        EXPECT_EQ(socket.setLingerSeconds(c.first), 0);
        socket.getLingerOnOff(on);
        socket.getLingerSeconds(seconds);
        EXPECT_EQ(on, c.second ? 1 : 0) << c.first;
        EXPECT_EQ(seconds, c.second) << c.first;
    }
    int blocking = -1;
    EXPECT_EQ(socket.setSocketBlocking(1), 0);
    EXPECT_EQ(socket.getSocketBlocking(blocking), 0);
    EXPECT_EQ(blocking, 1);
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // This socket does not listen, so accepting from it can only fail. In non-blocking mode the
    // failure comes back as -1.
    EXPECT_EQ(socket.Accept(reinterpret_cast<sockaddr*>(&address), &length), -1) << "no throw in non-blocking mode";

    TestSupport::LogCapture log(2);
    std::ostringstream summary;
    summary << socket;
    const std::string text = summary.str();
    // Twelve lines, each ended by a line break. An option added to the summary changes this
    // number.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12);
    // The 7 is left over from the last pair of the loop above, and the blocking line shows the
    // value set after it.
    EXPECT_NE(text.find("   linger seconds: 7\n"), std::string::npos);
    EXPECT_NE(text.find("   blocking:       true\n"), std::string::npos);
    // Printing the summary also asks for a TCP option, which a UNIX socket does not have. That is
    // logged, and the summary is completed all the same.
    EXPECT_TRUE(log.contains("ERROR - CSocket::getSocketNoDelay: TCP_NODELAY get failed")) << "no TCP on this socket";
}

TEST(SocketFactories, make_one_factory_each_and_refuse_what_cannot_work)
{
    EXPECT_EQ(CServerDomainSocketFactory::Instance(), CServerDomainSocketFactory::Instance());
    EXPECT_EQ(CTcpSocketFactory::Instance(), CTcpSocketFactory::Instance());
    TestSupport::LogCapture log(2);
    // 125 characters, more than a UNIX socket address can hold. The factory has to refuse the path
    // rather than cut it short.
    const std::string tooLong = "/tmp/" + std::string(120, 'x');
    // A factory reports failure with a null pointer. The unique_ptr around it would free a socket
    // that was made against expectation.
    EXPECT_FALSE(std::unique_ptr<CSocket>(CServerDomainSocketFactory::Instance()->makeIpc(tooLong.c_str())));
    EXPECT_TRUE(log.contains("ERROR - CServerDomainSocketFactory::makeIpc: socket path too long"));
    EXPECT_FALSE(std::unique_ptr<CSocket>(CClientDomainSocketFactory::Instance()->makeIpc("/nonexistent/socket")));
    EXPECT_TRUE(log.contains("ERROR - CClientDomainSocketFactory::makeIpc: connect to socket failed"));
    // 999 does not fit into one part of an IPv4 address, so the text is refused before any
    // connection is tried.
    EXPECT_FALSE(std::unique_ptr<CSocket>(CClientTcpSocketFactory::Instance()->makeIpc("999.1.1.1", 1)));
    EXPECT_TRUE(log.contains("ERROR - CClientTcpSocketFactor::makeIpc: inet_pton failed"));
}

TEST(SocketFactories, tcp_server_and_client_meet_on_loopback)
{
    // Port 0 lets the system choose a free port, so the test cannot collide with another program.
    // getsockname then tells which port it was.
    std::unique_ptr<CTcpSocket> server(CServerTcpSocketFactory::Instance()->makeIpc(0));
    ASSERT_TRUE(server);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ASSERT_EQ(getsockname(server->getSocketFiledesc(), reinterpret_cast<sockaddr*>(&local), &length), 0);
    // The port is stored in network byte order and has to be turned into the host's before it is
    // passed on.
    std::unique_ptr<CTcpSocket> client(CClientTcpSocketFactory::Instance()->makeIpc("127.0.0.1", ntohs(local.sin_port)));
    ASSERT_TRUE(client);
    CTcpSocket connection;
    // The client's connection is already queued at the listener, so this returns well within its
    // limit of 2 seconds.
    ASSERT_EQ(server->TimedAccept(connection, 2000), 1);
    EXPECT_EQ(server->Addr(), "127.0.0.1");
    *client << 0x01020304u;
    unsigned int value = 0;
    // The four bytes written by the client are put together again in the same order, so the value
    // survives the trip whatever the byte order of the machine.
    connection >> value;
    EXPECT_EQ(value, 0x01020304u);
}
