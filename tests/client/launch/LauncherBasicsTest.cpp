// The pieces of the launchers that need no outside program: the choice of
// launcher by protocol, version tests, the receiver's version comparison, the
// order in which receiver sessions are created, and the queue as the
// launchers hold it.

#include "CxAssignmentQueue.h"
#include "CxAssignmentQueueObserver.h"
#include "CxLumoClient.h"
#include "CxRdpClient.h"
#include "CxRemoteClient.h"
#include "CxSessionIdSingleton.h"
#include "GatewayTestSupport.h"
#include "GlobalServices.h"
#include "LaunchQueue.h"
#include "LaunchTestSupport.h"
#include "LumoClientApplication.h"
#include "ReceiverSessionOrder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxAssignmentQueueObserver;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxLumoClient;
using ostrel_dovra_clientlib::CxObject;
using ostrel_dovra_clientlib::CxRdpClient;
using ostrel_dovra_clientlib::CxRemoteClient;
using ostrel_dovra_clientlib::CxSessionIdSingleton;
using ostrel_dovra_clientlib::CxSessionSettings;

namespace {

TEST(RemoteClientCreate, picks_the_receiver_for_automatic_and_its_protocol_and_rdesktop_for_every_other_code)
{
    TestSupport::TempHome home; // the receiver launcher looks for its installation
    CxSessionSettings settings;
    const int countBefore = CxObject().GetObjectCount();
    for (int protocol : {0, 3}) {
        auto launcher = CxRemoteClient::Create(protocol, settings, "alice", "CORP");
        EXPECT_NE(nullptr, dynamic_cast<CxLumoClient*>(launcher.get())) << protocol;
    }
    for (int protocol : {1, 2, 4, 5, 7, -1}) {
        auto launcher = CxRemoteClient::Create(protocol, settings, "alice", "CORP");
        EXPECT_NE(nullptr, dynamic_cast<CxRdpClient*>(launcher.get())) << protocol;
    }
    EXPECT_EQ(countBefore, CxObject().GetObjectCount()) << "launchers count themselves while they live";
}

TEST(RemoteClientVersion, an_undetected_version_passes_no_test)
{
    CxRdpClient probe;
    EXPECT_FALSE(probe.IsClientVersionAtLeast("0.0.0"));
}

TEST(ReceiverVersionComparison, weighs_three_decimal_fields)
{
    struct
    {
        const char* version;
        const char* wanted;
        bool atLeast;
    } cases[] = {
        {"5.4.5", "5.1.0", true},   {"5.4.5", "5.2.0", true},    {"5.1.0", "5.1.0", true},
        {"5.1.0", "5.1.3", false},  {"5.1.3.7", "5.1.3", true},  {"5.01.003", "5.1.3", true},
        {"5..2.0", "5.2.0", true},  {"5.1000.0", "6.0.0", true}, {"5.2", "5.1.3", true},
        {"5.1.2", "5.1.3", false},  {"x.y.z", "0.0.0", true},    {"4.9.9", "5.0.0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.atLeast, LumoClientApplication::isVersionAtLeast(c.version, c.wanted))
            << c.version << " against " << c.wanted;
}

// Two receiver desktops after an RDP one, all taken by connection threads.
class ReceiverSessionTurns : public ::testing::Test
{
protected:
    ReceiverSessionTurns()
    {
        for (const char* host : {"rdp-host", "desk-1", "desk-2"}) {
            CxAssignment a;
            a.m_Hostname = a.m_Address = host;
            queue.AddPendingAssignment(a, host == std::string("rdp-host") ? 1 : 3);
            taken.push_back(a);
        }
        for (size_t i = 0; i < taken.size(); ++i)
            queue.TakeNextPendingAssignment();
    }
    const CxAssignment& first() const { return taken[1]; }
    const CxAssignment& second() const { return taken[2]; }

    CxAssignmentQueue queue;
    std::vector<CxAssignment> taken;
};

TEST_F(ReceiverSessionTurns, a_session_is_created_only_once_those_numbered_before_it_were)
{
    EXPECT_TRUE(ReceiverSessionOrder::WaitForTurn(queue, first().m_LumoSessionId)) << "the RDP entry has no session";

    std::atomic<bool> firstDone{false};
    bool turn = false;
    bool firstDoneAtTurn = false;
    std::thread launcher([&] {
        turn = ReceiverSessionOrder::WaitForTurn(queue, second().m_LumoSessionId);
        firstDoneAtTurn = firstDone;
    });
    firstDone = true;
    ReceiverSessionOrder::Done(first().m_LumoSessionId);
    launcher.join();
    EXPECT_TRUE(turn);
    EXPECT_TRUE(firstDoneAtTurn);
    EXPECT_EQ(CxAssignmentState::Pending, queue.GetAssignmentState(first().m_SessionId))
        << "not yet asked to connect: the order is only that of creation";
}

TEST_F(ReceiverSessionTurns, an_earlier_session_that_fails_gives_the_turn_and_one_that_hangs_only_delays_it)
{
    EXPECT_FALSE(ReceiverSessionOrder::WaitForTurn(queue, second().m_LumoSessionId, std::chrono::milliseconds(50)))
        << "the first one is still to be created";
    std::thread failing([&] { queue.SetAssignmentFailed(first().m_SessionId); });
    EXPECT_TRUE(ReceiverSessionOrder::WaitForTurn(queue, second().m_LumoSessionId));
    failing.join();
}

// Receiver desktops queued and taken by connection threads, not yet asked to
// connect (two unless told); their receiver session numbers.
std::vector<int> takeTwoDesktops(CxAssignmentQueue& queue, int count = 2)
{
    std::vector<int> numbers;
    for (int i = 1; i <= count; ++i) {
        CxAssignment a;
        a.m_Hostname = a.m_Address = "desk-" + std::to_string(i);
        queue.AddPendingAssignment(a, 3);
        numbers.push_back(a.m_LumoSessionId);
        queue.TakeNextPendingAssignment();
    }
    return numbers;
}

// Every connect numbers its sessions from 0 again (the numbering restarts
// once the last session of the one before has ended): the sessions of the
// connect before, done long ago, give no later session its turn early.
TEST(ReceiverSessionOrder, every_connect_keeps_its_sessions_in_order)
{
    for (int connect = 1; connect <= 2; ++connect) {
        CxSessionIdSingleton::Reset();
        CxAssignmentQueue queue;
        ASSERT_EQ(takeTwoDesktops(queue), (std::vector<int>{0, 1}));
        EXPECT_FALSE(ReceiverSessionOrder::WaitForTurn(queue, 1, std::chrono::milliseconds(50)))
            << "connect " << connect << ": the first session is still to be created";
        ReceiverSessionOrder::Done(0);
        EXPECT_TRUE(ReceiverSessionOrder::WaitForTurn(queue, 1)) << "connect " << connect;
        ReceiverSessionOrder::Done(1);
    }
}

// The numbers restart while a launcher waits for its turn (every session of
// its connect has ended, "Disconnect all", and the user connects again): the
// launcher records its number as done in the numbering it was given, so the
// next connect's session of that number still comes before those after it.
TEST(ReceiverSessionOrder, a_launcher_of_an_ended_connect_gives_the_next_connect_no_turn)
{
    GatewayTest::LogRecorder log;
    CxSessionIdSingleton::Reset();
    LaunchTest::RegisteredQueue connect;
    connect.AddActive("desk-0");
    const CxAssignment second = connect.AddActive("desk-1");
    CxLumoClient launcher(CxSessionSettings(), "alice", "CORP");
    auto launched = std::async(std::launch::async, [&launcher, second] {
        std::string text;
        int code = 0;
        return launcher.Connect(second, text, code, std::string(), true);
    });
    const std::string waiting = "ReceiverSessionOrder::WaitForTurn( ) -- session 1 waits for an earlier one\n";
    for (int i = 0; i < 3000 && !log.Has(waiting); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(log.Has(waiting));

    CxSessionIdSingleton::Reset();
    CxAssignmentQueue reconnect;
    ASSERT_EQ(takeTwoDesktops(reconnect, 3), (std::vector<int>{0, 1, 2}));
    launcher.Stop();
    ASSERT_EQ(std::future_status::ready, launched.wait_for(std::chrono::seconds(30)))
        << "the launcher still waits for its turn";
    EXPECT_TRUE(launched.get());
    ReceiverSessionOrder::Done(0);
    EXPECT_FALSE(ReceiverSessionOrder::WaitForTurn(reconnect, 2, std::chrono::milliseconds(50)))
        << "the next connect's session 1 is still to be created";
}

// The client ends while a launcher waits for its turn: deleting the queue
// ends the wait at once, and the queue goes only once the launcher has left it.
TEST(ReceiverSessionOrder, the_end_of_the_queue_ends_a_wait_for_the_turn)
{
    GatewayTest::LogRecorder log;
    auto queue = std::make_unique<CxAssignmentQueue>();
    const std::vector<int> numbers = takeTwoDesktops(*queue);
    CxAssignmentQueue& waitedOn = *queue;
    auto launcher = std::async(std::launch::async, [&waitedOn, second = numbers[1]] {
        return ReceiverSessionOrder::WaitForTurn(waitedOn, second);
    });
    const std::string waiting = "ReceiverSessionOrder::WaitForTurn( ) -- session " +
                                std::to_string(numbers[1]) + " waits for an earlier one\n";
    for (int i = 0; i < 3000 && !log.Has(waiting); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(log.Has(waiting));
    queue.reset();
    ASSERT_EQ(std::future_status::ready, launcher.wait_for(std::chrono::seconds(30)))
        << "the launcher still waits for its turn";
    EXPECT_FALSE(launcher.get());
}

// A launcher holds the process's queue when the client's end deletes it: the
// deletion waits until the launcher has let it go, so what the launcher does
// after the end has begun lands in the queue and not in freed memory; a
// hold taken from then on finds no queue (the launchers' empty one instead).
TEST(LaunchQueue, the_end_deletes_the_queue_only_once_no_launcher_holds_it)
{
    struct ClosingHeard final : CxAssignmentQueueObserver
    {
        void OnAssignmentAdded(const std::string&, int) override {}
        void OnAssignmentFailed(const std::string&, int) override {}
        void OnAssignmentStateChanged(const std::string&, int, CxAssignmentState) override {}
        void OnAssignmentRemoved(const std::string&, int) override {}
        void OnQueueClosing() override { closing.set_value(); }
        std::promise<void> closing;
    } heard;
    _g_SetAssignmentQueue(std::make_unique<CxAssignmentQueue>());
    CxAssignmentQueue::Instance()->AddObserver(&heard);
    std::promise<void> held;
    std::mutex mutex;
    std::vector<std::string> order;
    auto launcher = std::async(std::launch::async, [&] {
        const LaunchQueue queue;
        held.set_value();
        heard.closing.get_future().wait(); // the end has begun
        CxAssignment a = LaunchTest::ReceiverAssignment("desk", -1, -1);
        queue->AddPendingAssignment(a, 3);
        const int pending = queue->GetPendingAssignmentCount();
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back("used");
        return pending;
    });
    held.get_future().wait();
    _g_SetAssignmentQueue(nullptr); // as the end deletes it
    {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back("deleted");
    }
    EXPECT_EQ(1, launcher.get());
    EXPECT_EQ(order, (std::vector<std::string>{"used", "deleted"}));
    EXPECT_FALSE(CxAssignmentQueue::Hold());
    EXPECT_EQ(0, LaunchQueue()->GetPendingAssignmentCount());
}

} // namespace
