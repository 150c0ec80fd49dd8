// The test sender's pushes of whole frames: every call goes out without waiting
// for the one before, and still arrives in order; a refused call fails the push
// only once the frame's other calls are answered. The frame pump sends the next
// frame while the last one is still unanswered, the frames still whole and in
// order, and stops at a refused call.

#include "CallLog.h"
#include "FramePump.h"
#include "ReceiverLink.h"
#include "TestCommunicator.h"

#include <Ice/Ice.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A receiver that records each call as "operation" or "putImageUpdate X"
// (the update's x) and refuses putImageUpdate at x == refuseAt.
class CallRecorder final : public Ice::Blobject
{
public:
    explicit CallRecorder(int refuseAt) : m_refuseAt(refuseAt) {}

    bool ice_invoke(const std::vector<Ice::Byte>& in, std::vector<Ice::Byte>& out,
                    const Ice::Current& current) override
    {
        std::string call = current.operation;
        if (current.operation == "putImageUpdate") {
            Ice::InputStream params(current.adapter->getCommunicator(), current.encoding, in);
            params.startEncapsulation();
            Ice::Byte codec = 0;
            Ice::Short x = 0;
            params.read(codec);
            params.read(x);
            call += " " + std::to_string(x);
            if (x == m_refuseAt) {
                record(call);
                throw Ice::UnknownException(__FILE__, __LINE__, "refused");
            }
        }
        record(call);
        Ice::OutputStream reply(current.adapter->getCommunicator(), current.encoding);
        reply.startEncapsulation();
        reply.endEncapsulation();
        reply.finished(out);
        return true;
    }
    std::vector<std::string> calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

private:
    void record(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }

    const int m_refuseAt;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// A receiver whose first endImageUpdate waits (up to 5 s) for the second
// beginImageUpdate: it comes only from a sender that does not wait for a
// frame's answers before it sends the next frame. Needs two dispatch threads.
class HeldFrameEnd final : public Ice::Blobject
{
public:
    bool ice_invoke(const std::vector<Ice::Byte>&, std::vector<Ice::Byte>& out,
                    const Ice::Current& current) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (current.operation == "beginImageUpdate") {
            ++m_begins;
            m_changed.notify_all();
        } else if (current.operation == "endImageUpdate" && !m_decided) {
            m_overlapped =
                m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_begins >= 2; });
            m_decided = true;
            m_changed.notify_all();
        }
        Ice::OutputStream reply(current.adapter->getCommunicator(), current.encoding);
        reply.startEncapsulation();
        reply.endEncapsulation();
        reply.finished(out);
        return true;
    }
    // Whether the second frame began while the first one's end was held, once it is known.
    bool overlapped()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_decided; });
        return m_overlapped;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_begins = 0;
    bool m_decided = false;
    bool m_overlapped = false;
};

class FramePushes : public ::testing::Test
{
protected:
    // A link from a sender communicator to a recorder on a receiver one.
    void linkTo(int refuseAt) { linkTo(new CallRecorder(refuseAt), receiverSide); }
    void linkTo(const Ice::ObjectPtr& receiver, TestSupport::TestCommunicator& side)
    {
        recorder = IceUtil::Handle<CallRecorder>::dynamicCast(receiver);
        Ice::ObjectAdapterPtr adapter =
            side.get()->createObjectAdapterWithEndpoints("", side.loopbackEndpoints());
        const Ice::ObjectPrx proxy = adapter->addWithUUID(receiver);
        adapter->activate();
        link.setReceiver(Receiver::IReceiverIntfPrx::uncheckedCast(
            senderSide.get()->stringToProxy(side.get()->proxyToString(proxy))));
    }
    // A pump answering `frames` requests at once with frames of `rows(count)`.
    // The requests are all there before it starts: a pump that finds none due
    // after a frame waits for that frame's answers before it looks again.
    std::unique_ptr<TestPeer::FramePump> pumpFrames(int frames, int count)
    {
        const auto frame = std::make_shared<const std::vector<TestPeer::ImageUpdate>>(rows(count));
        std::unique_ptr<TestPeer::FramePump> pump(new TestPeer::FramePump(
            link, log, [frame] { return frame; }, 0, std::chrono::milliseconds(0)));
        for (int i = 0; i < frames; ++i)
            pump->requestUpdate();
        pump->start();
        return pump;
    }
    // Updates one row high at x = 0, 1, 2, ...
    static std::vector<TestPeer::ImageUpdate> rows(int count)
    {
        std::vector<TestPeer::ImageUpdate> updates(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            updates[static_cast<std::size_t>(i)].x = i;
            updates[static_cast<std::size_t>(i)].width = 1;
            updates[static_cast<std::size_t>(i)].height = 1;
            updates[static_cast<std::size_t>(i)].data.assign(4, static_cast<Ice::Byte>(i));
        }
        return updates;
    }

    TestSupport::TestCommunicator senderSide{TestSupport::Transport::Ssl};
    TestSupport::TestCommunicator receiverSide{TestSupport::Transport::Ssl};
    TestPeer::CallLog log;
    TestPeer::ReceiverLink link{log};
    IceUtil::Handle<CallRecorder> recorder;
};

TEST_F(FramePushes, more_calls_than_are_in_flight_arrive_in_order_before_the_push_returns)
{
    linkTo(-1);
    const int count = static_cast<int>(TestPeer::ReceiverLink::kCallsInFlight) * 3;
    link.pushFrame(rows(count));
    std::vector<std::string> expected{"beginImageUpdate"};
    for (int i = 0; i < count; ++i)
        expected.push_back("putImageUpdate " + std::to_string(i));
    expected.push_back("endImageUpdate");
    EXPECT_EQ(expected, recorder->calls());
    EXPECT_EQ(1u, log.count("Push.frame"));
}

TEST_F(FramePushes, a_refused_update_fails_the_push_once_the_whole_frame_is_answered)
{
    linkTo(1);
    EXPECT_THROW(link.pushFrame(rows(3)), Ice::UnknownException);
    const std::vector<std::string> expected{"beginImageUpdate", "putImageUpdate 0", "putImageUpdate 1",
                                            "putImageUpdate 2", "endImageUpdate"};
    EXPECT_EQ(expected, recorder->calls());
    EXPECT_EQ(0u, log.count("Push.frame"));
}

TEST_F(FramePushes, the_pump_sends_the_next_frame_while_the_last_is_unanswered)
{
    TestSupport::TestCommunicator twoThreads{
        TestSupport::Transport::Ssl,
        {"Ice.ThreadPool.Server.Size=2", "Ice.ThreadPool.Server.SizeMax=2"}};
    IceUtil::Handle<HeldFrameEnd> receiver = new HeldFrameEnd;
    linkTo(receiver, twoThreads);
    const std::unique_ptr<TestPeer::FramePump> pump = pumpFrames(2, 3);
    EXPECT_TRUE(receiver->overlapped());
    pump->stop();
}

// The pump keeps calls of several frames out at once; a receiver that
// dispatches as tralvic does (four threads, one connection's calls in turn)
// still gets every frame whole and the frames in the order they were sent.
TEST_F(FramePushes, pipelined_frames_arrive_whole_and_in_order)
{
    TestSupport::TestCommunicator receiverLike{
        TestSupport::Transport::Ssl,
        {"Ice.ThreadPool.Server.Size=4", "Ice.ThreadPool.Server.SizeMax=4",
         "Ice.ThreadPool.Server.Serialize=1"}};
    linkTo(new CallRecorder(-1), receiverLike);
    const int frames = 6;
    const int count = static_cast<int>(TestPeer::ReceiverLink::kCallsInFlight) * 2 + 1;
    // Frame k's updates at x = 100 k, 100 k + 1, ...: each frame tells itself apart.
    int made = 0;
    TestPeer::FramePump pump(
        link, log,
        [&made, count] {
            auto updates = std::make_shared<std::vector<TestPeer::ImageUpdate>>(rows(count));
            for (TestPeer::ImageUpdate& update : *updates)
                update.x += 100 * made;
            ++made;
            return TestPeer::ImageFrame(updates);
        },
        0, std::chrono::milliseconds(0));
    pump.start();
    for (int i = 0; i < frames; ++i)
        pump.requestUpdate();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (log.count("Push.frame") < static_cast<std::size_t>(frames) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pump.stop();
    std::vector<std::string> expected;
    for (int frame = 0; frame < frames; ++frame) {
        expected.push_back("beginImageUpdate");
        for (int i = 0; i < count; ++i)
            expected.push_back("putImageUpdate " + std::to_string(100 * frame + i));
        expected.push_back("endImageUpdate");
    }
    EXPECT_EQ(expected, recorder->calls());
    EXPECT_EQ(static_cast<std::size_t>(frames), log.count("Push.frame"));
    EXPECT_EQ(0u, log.count("Pump.error"));
}

TEST_F(FramePushes, a_refused_call_stops_the_pump_and_forgets_the_receiver)
{
    linkTo(1);
    const std::unique_ptr<TestPeer::FramePump> pump = pumpFrames(3, 3);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (link.hasReceiver() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pump->stop();
    EXPECT_FALSE(link.hasReceiver());
    EXPECT_EQ(1u, log.count("Pump.error"));
    EXPECT_EQ(0, pump->pendingRequests());
    EXPECT_EQ(0u, log.count("Push.frame"));
}

} // namespace
