// The receiver's dispatcher: each connection's calls in the order they came, on
// a lane of its own, while Ice's one reading thread goes on reading; a sender
// that floods a held lane is cut off; idle lanes end; nothing queued is lost
// when the communicator goes.

#include "CallRecorder.h"
#include "OrderedDispatcher.h"
#include "TestCommunicator.h"

#include <Ice/Ice.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using Receiver::OrderedDispatcher;
using Receiver::OrderedDispatcherPtr;
using TestSupport::CallRecorder;
using TestSupport::CallRecorderPtr;
using TestSupport::TestCommunicator;
using TestSupport::Transport;

namespace {

constexpr std::chrono::seconds kPatience{TestSupport::CallRecorder::kPatienceSeconds};

// A communicator as the receiver's: one Ice thread a pool, the dispatcher's lanes.
struct ReceiverEnd
{
    ReceiverEnd() : dispatcher(new OrderedDispatcher), recorder(new CallRecorder)
    {
        Ice::InitializationData init;
        init.properties = Ice::createProperties();
        for (const char* pool : {"Client", "Server"}) {
            init.properties->setProperty(std::string("Ice.ThreadPool.") + pool + ".Size", "1");
            init.properties->setProperty(std::string("Ice.ThreadPool.") + pool + ".SizeMax", "1");
        }
        init.properties->setProperty("Ice.Default.EncodingVersion", "1.0");
        init.properties->setProperty("Ice.Warn.Connections", "0");
        init.dispatcher = dispatcher;
        communicator = Ice::initialize(init);
        adapter = communicator->createObjectAdapterWithEndpoints("", "tcp -h 127.0.0.1 -p 0");
        proxy = adapter->add(recorder, Ice::stringToIdentity("recorder"));
        adapter->activate();
    }
    ~ReceiverEnd()
    {
        recorder->release();
        communicator->destroy();
    }

    OrderedDispatcherPtr dispatcher;
    CallRecorderPtr recorder;
    Ice::CommunicatorPtr communicator;
    Ice::ObjectAdapterPtr adapter;
    Ice::ObjectPrx proxy;
};

void invoke(const Ice::ObjectPrx& proxy, const std::string& operation)
{
    std::vector<Ice::Byte> out;
    Ice::OutputStream params(proxy->ice_getCommunicator(), Ice::Encoding_1_0);
    params.startEncapsulation(Ice::Encoding_1_0, Ice::DefaultFormat);
    params.endEncapsulation();
    std::vector<Ice::Byte> in;
    params.finished(in);
    proxy->ice_invoke(operation, Ice::Normal, in, out);
}

Ice::ObjectPrx reach(const TestCommunicator& sender, const ReceiverEnd& receiver)
{
    return sender.get()->stringToProxy(receiver.communicator->proxyToString(receiver.proxy));
}

// A held call keeps later calls of its connection waiting, in order, but
// neither Ice's one reading thread nor another connection's calls.
TEST(OrderedDispatcher, runs_a_connections_calls_in_order_and_never_holds_the_reader)
{
    ReceiverEnd receiver;
    TestCommunicator first(Transport::Tcp), second(Transport::Tcp);
    const Ice::ObjectPrx held = reach(first, receiver)->ice_oneway();
    invoke(held, "hold");
    ASSERT_TRUE(receiver.recorder->waitHeld());
    for (int i = 0; i < 200; ++i)
        invoke(held, "call" + std::to_string(i));
    // Another connection goes through the same Ice thread, two-way.
    invoke(reach(second, receiver)->ice_invocationTimeout(20000), "other");
    EXPECT_EQ(std::vector<std::string>{"other"}, receiver.recorder->operations());

    receiver.recorder->release();
    ASSERT_TRUE(receiver.recorder->waitCount(202));
    const std::vector<std::string> seen = receiver.recorder->operations();
    std::vector<std::string> expected{"other", "hold"};
    for (int i = 0; i < 200; ++i)
        expected.push_back("call" + std::to_string(i));
    EXPECT_EQ(expected, seen);
    const std::vector<std::thread::id> threads = receiver.recorder->threads();
    for (std::size_t i = 2; i < threads.size(); ++i)
        EXPECT_EQ(threads[1], threads[i]) << "one lane for one connection";
    EXPECT_NE(threads[0], threads[1]) << "a lane for each connection";
}

// A call within the process (no connection) runs on the lane of calls without one.
TEST(OrderedDispatcher, runs_calls_without_a_connection)
{
    ReceiverEnd receiver;
    invoke(receiver.proxy, "collocated");
    ASSERT_TRUE(receiver.recorder->waitCount(1));
    EXPECT_NE(std::this_thread::get_id(), receiver.recorder->threads().at(0));
}

// A sender that keeps sending while its lane is held is cut off once
// kMaxWaitingCalls wait; every call read still runs, and the communicator ends.
TEST(OrderedDispatcher, cuts_off_a_sender_that_floods_a_held_lane)
{
    TestCommunicator sender(Transport::Tcp);
    {
        ReceiverEnd receiver;
        // Bound to its first connection: once that one is closed, a call fails
        // and never goes out on a new one (on which nothing would wait).
        const Ice::ObjectPrx first = reach(sender, receiver)->ice_oneway();
        const Ice::ObjectPrx held = first->ice_fixed(first->ice_getConnection());
        invoke(held, "hold");
        ASSERT_TRUE(receiver.recorder->waitHeld());
        try {
            for (std::size_t i = 0; i < OrderedDispatcher::kMaxWaitingCalls + 100; ++i)
                invoke(held, "flood");
        } catch (const Ice::LocalException&) {
            // the receiver closed the connection before all went
        }
        // Held, the lane would keep a two-way call waiting; cut off, it fails at once.
        try {
            invoke(held->ice_twoway()->ice_invocationTimeout(20000), "after");
            ADD_FAILURE() << "the flooding sender was not cut off";
        } catch (const Ice::InvocationTimeoutException&) {
            ADD_FAILURE() << "the flooding sender was not cut off";
        } catch (const Ice::LocalException&) {
        }
        receiver.recorder->release();
        ASSERT_TRUE(receiver.recorder->waitCount(OrderedDispatcher::kMaxWaitingCalls + 1));
    } // the receiver's communicator ends here, after every call it read
}

TEST(OrderedDispatcher, ends_the_lanes_that_go_idle)
{
    ReceiverEnd receiver;
    TestCommunicator sender(Transport::Tcp);
    invoke(reach(sender, receiver), "once");
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (receiver.dispatcher->laneCount() > 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0u, receiver.dispatcher->laneCount());
    invoke(reach(sender, receiver), "again"); // a new lane serves the connection
    EXPECT_EQ((std::vector<std::string>{"once", "again"}), receiver.recorder->operations());
}

} // namespace
