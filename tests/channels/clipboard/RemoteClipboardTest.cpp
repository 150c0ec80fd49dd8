// The remote clipboard over a clipboard device session that is not paired (a
// sender of version 0, which pulls): its queue of chunks, the switch that
// follows its session, its answers to the sender's data requests, and its
// teardown while an answer waits. A pushing sender: ClipboardDeviceSessionTest.
#include "ClipboardDataFields.h"
#include "ClipboardManager.h"
#include "Gate.h"
#include "PumpUntil.h"
#include "RemoteCpb.h"
#include "TestCommunicator.h"
#include "WaitingRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using ZyrClipboard::ClipboardData;
using ZyrClipboard::RemoteCpb;
using ClipboardTest::WaitingRequest;
using ClipboardTest::WaitingRequestPtr;

ClipboardData record(int n, int remaining = 0)
{
    return ClipboardData{n, Ice::ByteSeq(static_cast<std::size_t>(n), 'r'), remaining};
}

// A sender's waiting getClipboardData whose answer, once it arrives, is held
// at the gate until the test opens it: the sender's call stays open meanwhile.
class HeldRequest final : public ZyrClipboard::AMD_ClipboardDeviceSessionIceIntf_getClipboardData
{
public:
    void ice_response(const ClipboardData& data) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_answers.push_back(data);
        }
        gate.pass();
    }
    void ice_exception(const std::exception&) override {}
    void ice_exception() override {}

    std::vector<ClipboardData> answers()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answers;
    }

    TestSupport::Gate gate;

private:
    std::mutex m_mutex;
    std::vector<ClipboardData> m_answers;
};

class RemoteClipboard : public ::testing::Test
{
protected:
    ~RemoteClipboard() override
    {
        remote = nullptr;
        session->destroy();
        ZyrClipboard::ClipboardManager::destroy();
    }

    // What a request of the sender is answered with when data is set after it:
    // the first chunk still queued, else that data. Shows what the queue held
    // through the sender's own requests.
    ClipboardData answerToARequestBeforeSetting(const ClipboardData& data)
    {
        const WaitingRequestPtr request = new WaitingRequest();
        remote->slotGetData(request);
        remote->setData(data);
        EXPECT_TRUE(ClipboardTest::pumpUntil([&] { return request->answers().size() == 1; }));
        return request->answers().empty() ? ClipboardData{-1, {}, -1} : request->answers().front();
    }

    TestSupport::TestCommunicator communicator;
    const ZyrClipboard::ClipboardDeviceSessionIcePtr session =
        ZyrClipboard::ClipboardDeviceSessionIce::create(communicator.get(), nullptr);
    IceUtil::Handle<RemoteCpb> remote = new RemoteCpb(session);
};

struct QueueCase
{
    const char* name;
    int bytes;
    int remaining;
    std::vector<std::pair<int, int>> entries; // size, remaining
};

void PrintTo(const QueueCase& c, std::ostream* os)
{
    *os << c.name;
}

class PullingSender : public RemoteClipboard, public ::testing::WithParamInterface<QueueCase>
{
};

TEST_P(PullingSender, gets_the_data_as_queued_chunks_one_per_request)
{
    remote->setData(record(GetParam().bytes, GetParam().remaining));
    std::vector<WaitingRequestPtr> requests;
    for (std::size_t i = 0; i < GetParam().entries.size(); ++i) {
        requests.push_back(new WaitingRequest());
        remote->slotGetData(requests.back());
    }
    for (std::size_t i = 0; i < requests.size(); ++i) {
        ASSERT_TRUE(ClipboardTest::pumpUntil([&] { return requests[i]->answers().size() == 1; }));
        const ClipboardData answer = requests[i]->answers().at(0);
        EXPECT_EQ(answer.size, GetParam().entries[i].first) << i;
        EXPECT_EQ(answer.bytes.size(), static_cast<std::size_t>(GetParam().entries[i].first)) << i;
        EXPECT_EQ(answer.remaining, GetParam().entries[i].second) << i;
    }
    // Nothing more was queued.
    EXPECT_EQ(answerToARequestBeforeSetting(record(7)), record(7));
}

INSTANTIATE_TEST_SUITE_P(
    Queue, PullingSender,
    ::testing::Values(QueueCase{"one_chunk_exactly", 262144, 0, {{262144, 0}}},
                      QueueCase{"one_byte_more", 262145, 0, {{262144, 1}, {1, 0}}},
                      QueueCase{"three_chunks", 600000, 100, {{262144, 337956}, {262144, 75812}, {75712, 100}}},
                      QueueCase{"no_data", 0, 0, {{0, 0}}}),
    [](const ::testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

TEST_F(RemoteClipboard, a_new_announcement_or_selection_drops_chunks_the_sender_did_not_fetch)
{
    remote->setData(record(10));
    remote->update({"1"});
    EXPECT_EQ(answerToARequestBeforeSetting(record(7)), record(7));
    remote->setData(record(10));
    remote->slotSelectType(ZyrClipboard::ClipboardTypeInfo{"1", 7});
    EXPECT_EQ(answerToARequestBeforeSetting(record(7)), record(7));
}

TEST_F(RemoteClipboard, follows_its_session_and_not_the_clipboard_switch)
{
    EXPECT_EQ(remote->getId(), session->getSessionId());
    EXPECT_EQ(remote->getProxyString(), "");
    EXPECT_TRUE(remote->isClipboardEnabled());
    remote->setClipboardEnabled(false);
    EXPECT_TRUE(remote->isClipboardEnabled());
    remote->slotDisable("any id");
    EXPECT_FALSE(remote->isClipboardEnabled());
    remote->slotEnable();
    EXPECT_TRUE(remote->isClipboardEnabled());
}

// Two requests of the sender wait when the remote clipboard goes: the one
// whose answer waits for data, and the one queued behind it, which never runs.
// Both calls are answered, with no data; the sender would otherwise wait for
// good.
TEST_F(RemoteClipboard, letting_go_while_requests_wait_answers_each_with_no_data)
{
    const std::vector<WaitingRequestPtr> requests{new WaitingRequest(), new WaitingRequest()};
    for (const WaitingRequestPtr& request : requests)
        remote->slotGetData(request);
    remote->stop();
    remote = nullptr;
    for (const WaitingRequestPtr& request : requests) {
        ASSERT_TRUE(ClipboardTest::pumpUntil([&] { return request->answers().size() == 1; }));
        EXPECT_EQ(request->answers().at(0), (ClipboardData{0, {}, 0}));
    }
}

// The sender's request waits for data when the remote clipboard is stopped and
// let go (as the manager does when the sender's session goes). Letting go does
// not wait for the operation thread: it returns while the sender's call is
// still being answered (held at the sender's end here). Waiting for that thread
// would hold the teardown for as long as the answer takes, up to the 4 seconds
// a request waits for data, and for good behind a held answer.
TEST_F(RemoteClipboard, letting_go_returns_while_a_waiting_request_is_still_being_answered)
{
    const IceUtil::Handle<HeldRequest> request = new HeldRequest();
    remote->slotGetData(request);
    IceUtil::Handle<RemoteCpb> last;
    std::swap(last, remote);
    std::atomic<bool> released{false};
    std::thread letGo([&] {
        last->stop();
        last = nullptr;
        released = true;
    });
    const bool answerHeld = ClipboardTest::pumpUntil([&] { return request->answers().size() == 1; });
    const bool releasedMeanwhile = ClipboardTest::pumpUntil([&] { return released.load(); });
    request->gate.open();
    letGo.join();
    ASSERT_TRUE(answerHeld);
    EXPECT_TRUE(releasedMeanwhile) << "letting go waited for the answer";
    EXPECT_EQ(request->answers().at(0), (ClipboardData{0, {}, 0}));
}

} // namespace
