// The remote clipboard over a clipboard device session that is not paired: its
// queue of chunks for a pulling sender, the switch that follows its session,
// its answers to the sender's data requests, and its teardown while an answer
// waits.
#include "ClipboardManager.h"
#include "PumpUntil.h"
#include "RemoteCpb.h"
#include "TestCommunicator.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using ZyrClipboard::ClipboardData;
using ZyrClipboard::RemoteCpb;

// A sender's waiting getClipboardData, as the servant hands it on.
class WaitingRequest final : public ZyrClipboard::AMD_ClipboardDeviceSessionIceIntf_getClipboardData
{
public:
    void ice_response(const ClipboardData& data) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.push_back(data);
    }
    void ice_exception(const std::exception&) override {}
    void ice_exception() override {}

    std::vector<ClipboardData> answers()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answers;
    }

private:
    std::mutex m_mutex;
    std::vector<ClipboardData> m_answers;
};

ClipboardData record(int n, int remaining = 0)
{
    return ClipboardData{n, Ice::ByteSeq(static_cast<std::size_t>(n), 'r'), remaining};
}

class RemoteClipboard : public ::testing::Test
{
protected:
    ~RemoteClipboard() override
    {
        remote = nullptr;
        session->destroy();
        ZyrClipboard::ClipboardManager::destroy();
    }

    // The sender's interface version as 1: a session that cannot ask answers 1.
    void asPushingSender()
    {
        remote->slotEnable();
        ASSERT_TRUE(ClipboardTest::pumpUntil([&] { return remote->interfaceVersion() == 1; }));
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
    ASSERT_EQ(remote->queuedChunks(), GetParam().entries.size());
    std::vector<IceUtil::Handle<WaitingRequest>> requests;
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
    EXPECT_EQ(remote->queuedChunks(), 0u);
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
    EXPECT_EQ(remote->queuedChunks(), 0u);
    remote->setData(record(10));
    remote->slotSelectType(ZyrClipboard::ClipboardTypeInfo{"1", 7});
    EXPECT_EQ(remote->queuedChunks(), 0u);
}

TEST_F(RemoteClipboard, a_pushing_sender_gets_nothing_queued)
{
    asPushingSender();
    remote->setData(record(10));
    remote->setData(record(10));
    remote->update({"1"});
    EXPECT_EQ(remote->queuedChunks(), 0u);
    remote->slotSetChunkSize(4096); // changes nothing
    EXPECT_EQ(remote->queuedChunks(), 0u);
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
    const std::vector<IceUtil::Handle<WaitingRequest>> requests{new WaitingRequest(), new WaitingRequest()};
    for (const IceUtil::Handle<WaitingRequest>& request : requests)
        remote->slotGetData(request);
    remote->stop();
    remote = nullptr;
    for (const IceUtil::Handle<WaitingRequest>& request : requests) {
        ASSERT_TRUE(ClipboardTest::pumpUntil([&] { return request->answers().size() == 1; }));
        EXPECT_EQ(request->answers().at(0), (ClipboardData{0, {}, 0}));
    }
}

} // namespace
