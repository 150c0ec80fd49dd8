// The receiver's dispatcher over real Ice on loopback, with the receiver's
// thread pools (four threads, one message at a time per connection): each
// connection's calls in the order they came; a connection whose calls fall
// behind has its reading wait while the others go on, and is never cut off; a
// lane whose call waits for its own connection still gets its answer; a few
// threads serve many connections; calls run when no thread can be started;
// the communicator ends with a reader waiting.

#include "CallRecorder.h"
#include "OrderedDispatcher.h"
#include "TestCommunicator.h"
#include "WaitUntil.h"

#include <Ice/Ice.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using Receiver::OrderedDispatcher;
using Receiver::OrderedDispatcherPtr;
using TestSupport::CallRecorder;
using TestSupport::CallRecorderPtr;
using TestSupport::TestCommunicator;
using TestSupport::Transport;

namespace {

constexpr std::chrono::seconds kPatience{CallRecorder::kPatienceSeconds};
// A lane that never counts as stuck within a test.
constexpr std::chrono::minutes kNeverStuck{10};

bool waitUntil(const std::function<bool()>& condition)
{
    return TestSupport::waitUntil(condition, kPatience);
}

Ice::PropertiesPtr receiverProperties(Transport transport)
{
    Ice::PropertiesPtr properties = Ice::createProperties();
    for (const char* pool : {"Client", "Server"}) {
        properties->setProperty(std::string("Ice.ThreadPool.") + pool + ".Size", "4");
        properties->setProperty(std::string("Ice.ThreadPool.") + pool + ".SizeMax", "4");
        properties->setProperty(std::string("Ice.ThreadPool.") + pool + ".Serialize", "1");
    }
    properties->setProperty("Ice.Default.EncodingVersion", "1.0");
    properties->setProperty("Ice.Warn.Connections", "0");
    if (transport == Transport::Ssl) {
        properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
        properties->setProperty("IceSSL.Ciphers", "ADH:@SECLEVEL=0");
        properties->setProperty("IceSSL.VerifyPeer", "0");
        properties->setProperty("IceSSL.Protocols", "tls1_2");
    }
    return properties;
}

// A communicator as the receiver's, its dispatcher installed, serving servant.
struct ReceiverEnd
{
    explicit ReceiverEnd(
        const Ice::ObjectPtr& servant, Transport transport = Transport::Tcp,
        const OrderedDispatcher::Limits& limits = OrderedDispatcher::Limits(),
        OrderedDispatcher::ThreadStarter startThread = OrderedDispatcher::ThreadStarter())
        : dispatcher(new OrderedDispatcher(0, limits, std::move(startThread)))
    {
        Ice::InitializationData init;
        init.properties = receiverProperties(transport);
        dispatcher->install(init);
        communicator = Ice::initialize(init);
        const std::string protocol = transport == Transport::Ssl ? "ssl" : "tcp";
        adapter =
            communicator->createObjectAdapterWithEndpoints("", protocol + " -h 127.0.0.1 -p 0");
        proxy = adapter->add(servant, Ice::stringToIdentity("servant"));
        adapter->activate();
    }
    ~ReceiverEnd()
    {
        if (communicator)
            communicator->destroy();
    }

    OrderedDispatcherPtr dispatcher;
    Ice::CommunicatorPtr communicator;
    Ice::ObjectAdapterPtr adapter;
    Ice::ObjectPrx proxy;
};

// Calls operation with a payload of `bytes` bytes.
void invoke(const Ice::ObjectPrx& proxy, const std::string& operation, std::size_t bytes = 0)
{
    Ice::OutputStream params(proxy->ice_getCommunicator(), Ice::Encoding_1_0);
    params.startEncapsulation(Ice::Encoding_1_0, Ice::DefaultFormat);
    if (bytes > 0)
        params.write(std::vector<Ice::Byte>(bytes, 0x5a));
    params.endEncapsulation();
    std::vector<Ice::Byte> in;
    params.finished(in);
    std::vector<Ice::Byte> out;
    proxy->ice_invoke(operation, Ice::Normal, in, out);
}

Ice::ObjectPrx reach(const TestCommunicator& sender, const ReceiverEnd& receiver)
{
    return sender.get()->stringToProxy(receiver.communicator->proxyToString(receiver.proxy));
}

// The proxy bound to its own first connection, so that its calls never move to another.
Ice::ObjectPrx pinned(const Ice::ObjectPrx& proxy)
{
    return proxy->ice_fixed(proxy->ice_getConnection());
}

std::vector<std::string> numbered(const std::string& stem, std::size_t count)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(stem + std::to_string(i));
    return names;
}

// The calls of one connection among all recorded, in the order they ran.
std::vector<std::string> withStem(const std::vector<std::string>& operations,
                                  const std::string& stem)
{
    std::vector<std::string> picked;
    for (const std::string& operation : operations)
        if (operation.compare(0, stem.size(), stem) == 0)
            picked.push_back(operation);
    return picked;
}

std::size_t processThreads()
{
    std::size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(tasks);
    }
    return count;
}

// Runs body on a thread of its own; false when it has not returned within the
// patience (the thread is then left to itself).
bool returnsInTime(std::function<void()> body)
{
    std::packaged_task<void()> task(std::move(body));
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    if (done.wait_for(kPatience) != std::future_status::ready) {
        thread.detach();
        return false;
    }
    thread.join();
    return true;
}

constexpr std::size_t kFloodMessage = 64u << 10;

// The calls a flood sends on connection `index`.
std::vector<std::string> floodOf(std::size_t index, std::size_t count)
{
    return numbered("c" + std::to_string(index) + "-", count);
}

// Holds the lane of each connection with a first call, then sends `count`
// calls of kFloodMessage bytes on each, one connection after the other, from a
// thread of its own (its sending stops while the receiver does not read).
std::future<void> holdAndFlood(CallRecorder& recorder,
                               const std::vector<Ice::ObjectPrx>& connections, std::size_t count)
{
    for (const Ice::ObjectPrx& connection : connections)
        invoke(connection->ice_oneway(), "hold");
    EXPECT_TRUE(recorder.waitHeld());
    return std::async(std::launch::async, [connections, count] {
        try {
            for (std::size_t i = 0; i < connections.size(); ++i)
                for (const std::string& flood : floodOf(i, count))
                    invoke(connections[i]->ice_oneway(), flood, kFloodMessage);
        } catch (const Ice::LocalException&) {
            // the receiver went away: the test looks at what it ran
        }
    });
}

// A held call keeps later calls of its connection waiting, in order, but
// neither Ice's reading nor another connection's calls.
TEST(OrderedDispatcher, runs_a_connections_calls_in_order_and_never_holds_the_reader)
{
    CallRecorderPtr recorder = new CallRecorder;
    ReceiverEnd receiver(recorder);
    TestCommunicator first(Transport::Tcp), second(Transport::Tcp);
    const Ice::ObjectPrx held = reach(first, receiver)->ice_oneway();
    invoke(held, "hold");
    ASSERT_TRUE(recorder->waitHeld());
    for (const std::string& call : numbered("call", 200))
        invoke(held, call);
    invoke(reach(second, receiver)->ice_invocationTimeout(20000), "other");
    EXPECT_EQ(std::vector<std::string>{"other"}, recorder->operations());

    recorder->release();
    ASSERT_TRUE(recorder->waitCount(202));
    std::vector<std::string> expected{"other", "hold"};
    for (const std::string& call : numbered("call", 200))
        expected.push_back(call);
    EXPECT_EQ(expected, recorder->operations());
    EXPECT_NE(recorder->threads()[0], recorder->threads()[1]) << "the held lane kept its thread";
}

// A call within the process (no connection) runs on a thread of the dispatcher's.
TEST(OrderedDispatcher, runs_calls_without_a_connection)
{
    CallRecorderPtr recorder = new CallRecorder;
    ReceiverEnd receiver(recorder);
    invoke(receiver.proxy, "collocated");
    ASSERT_TRUE(recorder->waitCount(1));
    EXPECT_NE(std::this_thread::get_id(), recorder->threads().at(0));
}

// A connection whose held lane has a bound's worth of calls unrun has its
// reader wait: its calls stop being read while other connections' run; once
// the lane moves, every call runs in order on the same connection.
class ReaderWaits : public ::testing::TestWithParam<Transport>
{
};

TEST_P(ReaderWaits, for_its_lane_and_other_connections_go_on)
{
    OrderedDispatcher::Limits limits;
    limits.laneBytes = 1u << 20;
    limits.stuckAfter = kNeverStuck;
    CallRecorderPtr recorder = new CallRecorder;
    ReceiverEnd receiver(recorder, GetParam(), limits);
    TestCommunicator first(GetParam()), second(GetParam());
    const Ice::ObjectPrx flooding = pinned(reach(first, receiver));
    std::future<void> sent = holdAndFlood(*recorder, {flooding}, 48); // 3 MB
    ASSERT_TRUE(waitUntil([&] { return receiver.dispatcher->figures().waitingReaders == 1; }));
    invoke(reach(second, receiver)->ice_invocationTimeout(20000), "other");
    EXPECT_EQ(std::vector<std::string>{"other"}, recorder->operations());
    EXPECT_LE(receiver.dispatcher->figures().peakQueuedBytes,
              limits.laneBytes + kFloodMessage + 1024);

    recorder->release();
    sent.get();
    invoke(flooding->ice_invocationTimeout(20000), "after"); // the connection was never closed
    std::vector<std::string> expected{"hold"};
    for (const std::string& flood : floodOf(0, 48))
        expected.push_back(flood);
    expected.push_back("after");
    const std::vector<std::string> ran = recorder->operations();
    EXPECT_EQ(expected, std::vector<std::string>(ran.begin() + 1, ran.end()));
    EXPECT_TRUE(waitUntil([&] { return receiver.dispatcher->figures().queuedBytes == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Transports, ReaderWaits, ::testing::Values(Transport::Tcp, Transport::Ssl),
                         ::testing::PrintToStringParamName());

// The calls of all connections together never pass the total: the reader of a
// second held connection waits though its own lane is short.
TEST(OrderedDispatcher, holds_all_connections_to_one_total)
{
    OrderedDispatcher::Limits limits;
    limits.totalBytes = 2u << 20;
    limits.stuckAfter = kNeverStuck;
    CallRecorderPtr recorder = new CallRecorder;
    ReceiverEnd receiver(recorder, Transport::Tcp, limits);
    TestCommunicator sender(Transport::Tcp);
    const std::vector<Ice::ObjectPrx> connections{
        pinned(reach(sender, receiver)->ice_connectionId("0")),
        pinned(reach(sender, receiver)->ice_connectionId("1"))};
    std::future<void> sent = holdAndFlood(*recorder, connections, 24); // 1.5 MB each
    ASSERT_TRUE(waitUntil([&] { return receiver.dispatcher->figures().waitingReaders == 1; }));
    EXPECT_LE(receiver.dispatcher->figures().peakQueuedBytes, limits.totalBytes);

    recorder->release();
    sent.get();
    ASSERT_TRUE(recorder->waitCount(2 + 2 * 24));
    for (std::size_t i = 0; i < connections.size(); ++i)
        EXPECT_EQ(floodOf(i, 24), withStem(recorder->operations(), "c" + std::to_string(i) + "-"));
}

// A lane whose call makes a two-way call back over its own connection, while
// the peer sends a bound's worth of calls ahead of the answer: the reader goes
// on past the bound once the lane has not moved for a while, and the answer
// arrives.
class AskingServant final : public Ice::Blobject
{
public:
    bool ice_invoke(const std::vector<Ice::Byte>&, std::vector<Ice::Byte>&,
                    const Ice::Current& current) override
    {
        if (current.operation == "ask") {
            const Ice::ObjectPrx peer = current.con->createProxy(Ice::stringToIdentity("peer"))
                                            ->ice_invocationTimeout(60000);
            invoke(peer, "answer");
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ran.push_back(current.operation);
        m_changed.notify_all();
        return true;
    }
    std::vector<std::string> waitForCount(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, kPatience * 3, [&] { return m_ran.size() >= count; });
        return m_ran;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_ran;
};

// The peer: on "start" it calls back "ask" and then floods, over the
// connection the call came on; it answers "answer" once all floods are out.
class FloodingPeer final : public Ice::Blobject
{
public:
    static constexpr std::size_t kFloods = 40;

    bool ice_invoke(const std::vector<Ice::Byte>&, std::vector<Ice::Byte>&,
                    const Ice::Current& current) override
    {
        if (current.operation == "start") {
            const Ice::ObjectPrx back =
                current.con->createProxy(Ice::stringToIdentity("servant"))->ice_oneway();
            m_flood = std::async(std::launch::async, [back] {
                invoke(back, "ask");
                for (const std::string& flood : numbered("flood", kFloods))
                    invoke(back, flood, kFloodMessage);
            });
        } else if (current.operation == "answer") {
            m_flood.wait(); // the answer follows every flood on the wire
        }
        return true;
    }

private:
    std::shared_future<void> m_flood;
};

TEST(OrderedDispatcher, reads_on_for_a_lane_that_waits_for_its_own_connection)
{
    OrderedDispatcher::Limits limits;
    limits.laneBytes = 256u << 10;
    limits.stuckAfter = std::chrono::milliseconds(100);
    IceUtil::Handle<AskingServant> asking = new AskingServant;
    ReceiverEnd receiver(asking, Transport::Tcp, limits);
    TestCommunicator peerEnd(Transport::Tcp, {"Ice.ThreadPool.Server.Size=2"});
    const Ice::ObjectAdapterPtr peerAdapter =
        peerEnd.get()->createObjectAdapterWithEndpoints("", "tcp -h 127.0.0.1 -p 0");
    const Ice::ObjectPrx peer = peerAdapter->add(new FloodingPeer, Ice::stringToIdentity("peer"));
    peerAdapter->activate();
    // The receiver calls out; the peer calls back over the same connection.
    const Ice::ObjectPrx out =
        receiver.communicator->stringToProxy(peerEnd.get()->proxyToString(peer));
    out->ice_getConnection()->setAdapter(receiver.adapter);
    invoke(out, "start");

    const std::vector<std::string> ran = asking->waitForCount(1 + FloodingPeer::kFloods);
    std::vector<std::string> expected{"ask"};
    for (const std::string& flood : numbered("flood", FloodingPeer::kFloods))
        expected.push_back(flood);
    EXPECT_EQ(expected, ran);
    EXPECT_GE(receiver.dispatcher->figures().admittedPastBound, 1u);
    peerAdapter->destroy();
}

// A starter that fails as the case says: every time, the first time only, or
// after one thread.
struct StartCase
{
    const char* name;
    int threadsMade; // starts that succeed before the failures (-1: only the first fails)
};

void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << c.name;
}

class FailedStart : public ::testing::TestWithParam<StartCase>
{
};

TEST_P(FailedStart, every_call_still_runs_in_order_and_the_communicator_ends)
{
    std::atomic<int> starts{0};
    const int made = GetParam().threadsMade;
    const OrderedDispatcher::ThreadStarter starter = [&starts, made](std::function<void()> body) {
        const int start = starts++;
        const bool fails = made < 0 ? start == 0 : start >= made;
        if (fails)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(body));
    };
    CallRecorderPtr recorder = new CallRecorder;
    std::unique_ptr<ReceiverEnd> receiver(
        new ReceiverEnd(recorder, Transport::Tcp, OrderedDispatcher::Limits(), starter));
    TestCommunicator sender(Transport::Tcp);
    const std::vector<std::string> stems{"left", "middle", "right"};
    for (const std::string& stem : stems) {
        const Ice::ObjectPrx proxy = pinned(reach(sender, *receiver)->ice_connectionId(stem));
        for (const std::string& call : numbered(stem, 30))
            invoke(proxy->ice_oneway(), call);
        invoke(proxy->ice_invocationTimeout(20000), stem + "-end");
    }
    invoke(receiver->proxy, "collocated");
    ASSERT_TRUE(recorder->waitCount(3 * 31 + 1));
    for (const std::string& stem : stems) {
        std::vector<std::string> expected = numbered(stem, 30);
        expected.push_back(stem + "-end");
        EXPECT_EQ(expected, withStem(recorder->operations(), stem));
    }
    EXPECT_TRUE(returnsInTime([&] { receiver->communicator->destroy(); }));
    receiver->communicator = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Starts, FailedStart,
                         ::testing::Values(StartCase{"every_start", 0},
                                           StartCase{"the_first_start", -1},
                                           StartCase{"after_one_thread", 1}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             return info.param.name;
                         });

// Holds every call until released, counting those that came.
class Gate final : public Ice::Blobject
{
public:
    bool ice_invoke(const std::vector<Ice::Byte>&, std::vector<Ice::Byte>&,
                    const Ice::Current&) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_entered;
        m_changed.notify_all();
        m_changed.wait_for(lock, kPatience, [this] { return m_open; });
        ++m_done;
        m_changed.notify_all();
        return true;
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    bool waitDone(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return m_done >= count; });
    }
    int entered()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entered;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_entered = 0;
    int m_done = 0;
    bool m_open = false;
};

// Two hundred connections with a call each, all waiting at once, take no more
// threads than the dispatcher's few.
TEST(OrderedDispatcher, serves_many_connections_with_a_few_threads)
{
    constexpr int kConnections = 200;
    IceUtil::Handle<Gate> gate = new Gate;
    ReceiverEnd receiver(gate);
    TestCommunicator sender(Transport::Tcp);
    const Ice::ObjectPrx proxy = reach(sender, receiver)->ice_oneway();
    invoke(proxy->ice_connectionId("warm"), "warm"); // Ice's own threads are all up
    ASSERT_TRUE(waitUntil([&] { return gate->entered() == 1; }));
    const std::size_t before = processThreads();
    for (int i = 0; i < kConnections; ++i)
        invoke(proxy->ice_connectionId(std::to_string(i)), "call");
    ASSERT_TRUE(waitUntil([&] { return receiver.dispatcher->figures().lanes >= kConnections; }));
    const std::size_t during = processThreads();
    EXPECT_LE(receiver.dispatcher->figures().threads, OrderedDispatcher::Limits().threads);
    EXPECT_LE(during, before + OrderedDispatcher::Limits().threads);
    gate->open();
    EXPECT_TRUE(gate->waitDone(kConnections + 1));
}

// A reader waiting for its lane does not keep the communicator from ending:
// the connection's closing lets it go, and the calls it read still run. The
// dispatcher's threads end with the communicator, not at the process's exit
// (after OpenSSL's clean-up there, what they held of OpenSSL would be lost).
TEST(OrderedDispatcher, communicator_ends_while_a_reader_waits)
{
    OrderedDispatcher::Limits limits;
    limits.laneBytes = 256u << 10;
    limits.stuckAfter = kNeverStuck;
    CallRecorderPtr recorder = new CallRecorder;
    std::unique_ptr<ReceiverEnd> receiver(new ReceiverEnd(recorder, Transport::Tcp, limits));
    TestCommunicator sender(Transport::Tcp);
    std::future<void> sent = holdAndFlood(*recorder, {pinned(reach(sender, *receiver))}, 16);
    ASSERT_TRUE(waitUntil([&] { return receiver->dispatcher->figures().waitingReaders == 1; }));
    std::future<void> destroyed =
        std::async(std::launch::async, [&] { receiver->communicator->destroy(); });
    recorder->release();
    EXPECT_EQ(std::future_status::ready, destroyed.wait_for(kPatience));
    destroyed.get();
    receiver->communicator = nullptr;
    EXPECT_EQ(0u, receiver->dispatcher->figures().threads);
    sent.get();
    const std::vector<std::string> ran = recorder->operations();
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(floodOf(0, ran.size() - 1), std::vector<std::string>(ran.begin() + 1, ran.end()));
}

} // namespace
