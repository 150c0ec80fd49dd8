// The test sender's pushes of whole frames: every call goes out without waiting
// for the one before, and still arrives in order; a refused call fails the push
// only once the frame's other calls are answered.

#include "CallLog.h"
#include "ReceiverLink.h"
#include "TestCommunicator.h"

#include <Ice/Ice.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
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

class FramePushes : public ::testing::Test
{
protected:
    // A link from a sender communicator to a recorder on a receiver one.
    void linkTo(int refuseAt)
    {
        recorder = new CallRecorder(refuseAt);
        Ice::ObjectAdapterPtr adapter =
            receiverSide.get()->createObjectAdapterWithEndpoints("", receiverSide.loopbackEndpoints());
        const Ice::ObjectPrx proxy = adapter->addWithUUID(recorder);
        adapter->activate();
        link.setReceiver(Receiver::IReceiverIntfPrx::uncheckedCast(
            senderSide.get()->stringToProxy(receiverSide.get()->proxyToString(proxy))));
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

} // namespace
