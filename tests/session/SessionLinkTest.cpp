// The session's link to the loopback test sender: the proxies obtained and
// released, image-request flow control (with the cut to one request while frames
// carry many copies), connection health, codec choice and an
// older sender's missing operations.

#include "SessionFixture.h"

#include "AddressSanitizer.h"
#include "DisplayModel.h"
#include "LogCapture.h"
#include "ProxyContainer.h"
#include "QProperty.h"
#include "ReceiverImpl.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

namespace {

using SessionTest::connectTo;
using SessionTest::LinkedSession;
using SessionTest::startSender;
using SessionTest::waitUntil;
using TestPeer::SenderScript;

std::vector<std::string> requestArguments(TestPeer::TestSender& sender)
{
    std::vector<std::string> arguments;
    for (const TestPeer::RecordedCall& call : sender.log().calls("Display.requestImageUpdate"))
        arguments.push_back(call.arguments);
    return arguments;
}

TEST(SessionLink, obtains_the_sender_proxies_and_releases_them_on_disconnect)
{
    auto sender = startSender();
    LinkedSession session;
    EXPECT_EQ(nullptr, session.getProxies());
    EXPECT_TRUE(session.isFirstConnectAttempt());
    connectTo(session, *sender);

    Receiver::ProxyContainer* proxies = session.getProxies();
    ASSERT_NE(nullptr, proxies);
    EXPECT_TRUE(proxies->m_senderPrx && proxies->m_senderOnewayPrx && proxies->m_displayPrx &&
                proxies->m_displayOnewayPrx && proxies->m_codecPrx && proxies->m_codecOnewayPrx && proxies->m_lensPrx);
    EXPECT_TRUE(proxies->m_senderOnewayPrx->ice_isOneway());
    EXPECT_EQ(30000, proxies->m_displayPrx->ice_getInvocationTimeout());
    EXPECT_TRUE(session.isConnected());
    // The first attempt ends with the connect thread's sequence, not with its steps.
    EXPECT_TRUE(session.isFirstConnectAttempt());
    ASSERT_TRUE(sender->log().waitFor("Sender.registerReceiver"));
    ASSERT_TRUE(sender->receiver().waitForReceiver());
    // The sender reaches the session's servant over the receiver's connection.
    sender->receiver().pushSync();
    // No error time-out was ever set: the sender is told -1.
    EXPECT_TRUE(waitUntil([&] { return sender->settings().syncTimeoutMs == -1; }));

    std::vector<int> reasons;
    std::mutex mutex;
    struct Listener
    {
        std::vector<int>* reasons;
        void onDisconnected(EmbeddedDisconnectReason reason) { reasons->push_back(reason); }
    } listener{&reasons};
    ZyrUtils::CSlot<Listener, EmbeddedDisconnectReason> slot(&listener, &Listener::onDisconnected);
    ZyrUtils::Connect(session.m_disconnectedSignal, slot);

    session.disconnect(DisconnectByReceiver);
    EXPECT_EQ(nullptr, session.getProxies());
    EXPECT_FALSE(session.isConnected());
    EXPECT_EQ(std::vector<int>{DisconnectByReceiver}, reasons);
    session.disconnect(DisconnectByReceiver);  // a second disconnect reports nothing
    EXPECT_EQ(1u, reasons.size());
    sender->stop();
}

TEST(SessionLink, refused_sender_leaves_no_link_behind)
{
    SenderScript script;
    script.methods = {SecurityNS::UserDomainPassword};
    script.user = "someone";
    script.password = "secret";
    auto sender = startSender(script);
    LinkedSession session;
    QObject::connect(&session, &Receiver::IReceiverSession::signalGetUsernamePassword,
                     [](Receiver::IReceiverSession&, std::string, bool& result, std::string&, std::string&) {
                         result = false;
                     });
    session.setSenderAddress("127.0.0.1", static_cast<unsigned int>(sender->port()));
    EXPECT_ANY_THROW(session.linkToSender());
    session.cleanFailedConnect();
    EXPECT_EQ(nullptr, session.getProxies());
    EXPECT_FALSE(session.isConnected());
    sender->stop();
}

// Links session to sender and has it ask continuously, at most four requests
// outstanding; true once the four are out.
bool requestContinuously(LinkedSession& session, TestPeer::TestSender& sender)
{
    connectTo(session, sender);
    session.setMaxImageUpdateRequests(4);
    session.slotRequestImageUpdatesFromSenderContinuously();
    return sender.log().waitFor("Display.requestImageUpdate", 4);
}

TEST(SessionFlowControl, keeps_the_limit_outstanding_and_asks_again_as_each_frame_ends)
{
    auto sender = startSender();
    LinkedSession session;
    ASSERT_TRUE(requestContinuously(session, *sender));
    // One request for the whole display, three for changes (the sender's pool may
    // dispatch one-way requests out of order).
    std::vector<std::string> arguments = requestArguments(*sender);
    std::sort(arguments.begin(), arguments.end());
    EXPECT_EQ((std::vector<std::string>{"false", "false", "false", "true"}), arguments);

    sender->pushPatternFrame();  // ends one frame: one request more
    ASSERT_TRUE(sender->log().waitFor("Display.requestImageUpdate", 5));
    sender->pushPatternFrame();
    ASSERT_TRUE(sender->log().waitFor("Display.requestImageUpdate", 6));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(6u, sender->log().count("Display.requestImageUpdate"));

    session.slotRequestImageUpdatesFromSenderContinuously(false);
    sender->pushPatternFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(6u, sender->log().count("Display.requestImageUpdate"));
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

TEST(SessionFlowControl, limit_zero_still_requests_and_stray_frame_ends_do_not_add_requests)
{
    auto sender = startSender();
    LinkedSession session;
    for (int i = 0; i < 3; ++i)
        session.decrementNumImageRequests();  // unsolicited ends before any request
    connectTo(session, *sender);
    session.setMaxImageUpdateRequests(0);
    session.slotRequestImageUpdatesFromSenderContinuously();
    ASSERT_TRUE(sender->log().waitFor("Display.requestImageUpdate", 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(1u, sender->log().count("Display.requestImageUpdate"));
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

// Connects session to a sender that accepts prefetching or not, asks for up to
// four requests and returns the whole-display flags of what the sender got.
std::vector<std::string> requestsOf(LinkedSession& session, bool prefetch, std::size_t expected)
{
    SenderScript script;
    script.imagePrefetch = prefetch;
    auto sender = startSender(script);
    connectTo(session, *sender);
    session.setMaxImageUpdateRequests(4);
    session.slotRequestImageUpdatesFromSenderContinuously();
    EXPECT_TRUE(sender->log().waitFor("Display.requestImageUpdate", expected));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<std::string> arguments = requestArguments(*sender);
    std::sort(arguments.begin(), arguments.end());
    session.disconnect(DisconnectByReceiver);
    sender->stop();
    return arguments;
}

TEST(SessionFlowControl, sender_refusing_prefetch_keeps_the_count_an_earlier_sender_accepted)
{
    // A session's first sender that refuses gets one request at a time.
    LinkedSession fresh;
    EXPECT_EQ(std::vector<std::string>{"true"}, requestsOf(fresh, false, 1));
    // After a sender that accepted four, a refusing one gets four as well.
    LinkedSession session;
    EXPECT_EQ(4u, requestsOf(session, true, 4).size());
    EXPECT_EQ((std::vector<std::string>{"false", "false", "false", "true"}), requestsOf(session, false, 4));
}

// A session that notes each frame end the servant reports, before it counts it.
class FrameEndWatch final : public Receiver::ReceiverSession
{
public:
    FrameEndWatch() : Receiver::ReceiverSession(nullptr, "ReceiverSession") {}
    using Receiver::ReceiverSession::linkToSender;
    using Receiver::ReceiverSession::setSenderAddress;
    void decrementNumImageRequests() override
    {
        ++frameEnds;
        Receiver::ReceiverSession::decrementNumImageRequests();
    }
    std::atomic<int> frameEnds{0};
};

// The sender ends a frame and then answers whether it prefetches. Both reach the
// receiver over the one connection, dispatched in order, so the answer can only
// be read once the frame's end has been handled: the question must not hold
// what the frame's end needs, or it waits the whole error time-out for an
// answer that is already there and then runs with one request at a time.
TEST(SessionFlowControl, a_frame_ending_while_the_prefetch_question_is_out_does_not_hold_up_the_answer)
{
    SenderScript script;
    script.heldOperations = {"isImagePrefetchEnabled"};
    auto sender = startSender(script);
    FrameEndWatch session;
    session.setSenderAddress("127.0.0.1", static_cast<unsigned int>(sender->port()));
    session.connected(session.linkToSender());
    ASSERT_TRUE(sender->receiver().waitForReceiver());

    // The GUI thread's question, on a thread of its own so that this one can
    // play the sender.
    std::thread asking([&] { session.setMaxImageUpdateRequests(4); });
    ASSERT_TRUE(sender->log().waitFor("Held.isImagePrefetchEnabled"));
    std::thread frame([&] { sender->receiver().pushFrame({}); });
    ASSERT_TRUE(waitUntil([&] { return session.frameEnds > 0; }));
    sender->updateScript([](SenderScript& s) { s.heldOperations.clear(); });
    asking.join();
    frame.join();

    session.slotRequestImageUpdatesFromSenderContinuously();
    EXPECT_TRUE(sender->log().waitFor("Display.requestImageUpdate", 4)) << "the sender's yes was lost";
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

// The sender proxies of a link bound each call by the error time-out: a
// sender that keeps an answer back holds the caller that long, not for good.
TEST(SessionLink, a_call_the_sender_keeps_unanswered_ends_at_the_error_time_out)
{
    Receiver::UserProperties& table = *ZyrUtilities::Singleton<Receiver::UserProperties>::Instance();
    ZyrUtilities::QProperty& errorTimeout =
        *table.getProperty(Receiver::UserProperties::fullName(Receiver::Keys::NetworkTimeoutError));
    const std::string saved = errorTimeout.slotGetValue();
    std::string shortTimeout = "1000";
    errorTimeout.slotSetValue(shortTimeout);
    auto sender = startSender();
    LinkedSession session;
    connectTo(session, *sender);
    sender->updateScript([](SenderScript& s) { s.heldOperations = {"isImagePrefetchEnabled"}; });
    TestSupport::LogCapture log(5);
    std::atomic<bool> returned{false};
    std::thread asking([&] {
        session.setMaxImageUpdateRequests(4);
        returned = true;
    });
    EXPECT_TRUE(waitUntil([&] { return returned.load(); }, std::chrono::seconds(60)))
        << "the question still waits for the sender's answer";
    sender->updateScript([](SenderScript& s) { s.heldOperations.clear(); });
    asking.join();
    EXPECT_TRUE(log.contains("InvocationTimeoutException")) << log.text();
    session.disconnect(DisconnectByReceiver);
    sender->stop();
    std::string restored = saved;
    errorTimeout.slotSetValue(restored);
}

// A frame of copies only (one pixel each, inside any frame buffer).
std::vector<TestPeer::ImageUpdate> copyFrame(int copies)
{
    TestPeer::ImageUpdate copy;
    copy.kind = TestPeer::ImageUpdate::Copy;
    copy.x = copy.y = 1;
    copy.width = copy.height = 1;
    return std::vector<TestPeer::ImageUpdate>(static_cast<std::size_t>(copies), copy);
}

TEST(SessionFlowControl, frames_of_many_copies_cut_the_limit_to_one_outstanding_request)
{
    auto sender = startSender();
    LinkedSession session;
    ASSERT_TRUE(requestContinuously(session, *sender));
    std::size_t frames = 0;
    const auto outstanding = [&] { return sender->log().count("Display.requestImageUpdate") - frames; };
    // The copy rate is measured over the frames that end within 200 ms of the
    // frame that opened the window, and set by the first frame after it: with
    // frames of 6 copies every 100 ms a window holds one or two of them, and
    // the rate turns 6 at the end of the first.
    ASSERT_TRUE(waitUntil(
        [&] {
            sender->receiver().pushFrame(copyFrame(6));
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return session.receiverImpl()->getCopyRate() == 6;
        },
        std::chrono::seconds(30)));
    // The requests still out are answered; from then on one at a time.
    while (outstanding() > 1) {
        sender->receiver().pushFrame(copyFrame(6));
        ++frames;
        ASSERT_TRUE(waitUntil([&] { return session.getNumFrameBufferUpdates() >= static_cast<std::int64_t>(frames); }));
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(waitUntil([&] { return outstanding() == 1; })) << "one outstanding after frame " << frames;
        sender->receiver().pushFrame(copyFrame(6));
        ++frames;
        ASSERT_TRUE(waitUntil([&] { return outstanding() >= 1; }));
        // Nothing more is asked for within a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(outstanding(), 1u) << "after frame " << frames;
    }
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

// Records the health changes the session reports.
struct HealthLog
{
    std::mutex mutex;
    std::vector<std::string> changes;
    void add(const char* change)
    {
        std::lock_guard<std::mutex> lock(mutex);
        changes.push_back(change);
    }
    std::vector<std::string> get()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return changes;
    }
    void ok() { add("ok"); }
    void warning() { add("warning"); }
    void error() { add("error"); }
};

// The test process's resident memory, in bytes: now, and at its peak since the
// last restart() (Linux's high-water mark, reset through clear_refs).
class ResidentMemory
{
public:
    static bool restart()
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        return bool(clear);
    }
    static std::size_t now() { return field("VmRSS:"); }
    static std::size_t peak() { return field("VmHWM:"); }

private:
    static std::size_t field(const std::string& name)
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.compare(0, name.size(), name) == 0)
                return std::stoul(line.substr(name.size())) * 1024u; // given in kB
        return 0;
    }
};

// A sender that answers every image request at once with a full-screen frame,
// in two-way bands or in one-row strips sent one-way and back to back (1080
// calls a frame), keeps its session and has its frames drawn, and the memory
// stays bounded: Ice reads the connection's next message only once the last
// has run, so TCP slows the sender down to the receiver's pace instead of the
// receiver holding what it could not run yet. The sender runs in this process
// too and holds no more than a few frames itself.
struct FastSenderCase
{
    const char* name;
    bool onewayStrips;
};

void PrintTo(const FastSenderCase& c, std::ostream* out)
{
    *out << c.name;
}

class SessionFastSender : public ::testing::TestWithParam<FastSenderCase>
{
};

TEST_P(SessionFastSender, keeps_its_session_and_its_frames_and_the_receiver_bounded)
{
    // Once the first frames have brought every thread's buffers into use, the
    // next 36 frames (some 300 MB through the link) leave the process's peak
    // within twelve full-screen frames of where it was: the session asks for
    // four frames at a time, the link holds a message a connection, and the
    // sender (in this process too) a few frames.
    const std::size_t growthBound = 96u << 20;
    const std::size_t warmFrames = 12;
    const std::size_t frames = warmFrames + 36;
    TestPeer::SenderOptions options;
    options.answerRequests = true;
    options.fps = 0;
    options.onewayStrips = GetParam().onewayStrips;
    SenderScript script;
    script.width = 1920;
    script.height = 1080;
    auto sender = startSender(script, options);
    LinkedSession session;
    connectTo(session, *sender);
    session.setMaxImageUpdateRequests(4);
    session.slotRequestImageUpdatesFromSenderContinuously();

    ASSERT_TRUE(sender->log().waitFor("Push.frame", warmFrames, std::chrono::seconds(60)));
    // Not under the address sanitizer: it keeps what is freed.
    const bool measured = !TestSupport::kAddressSanitizer && ResidentMemory::restart();
    const std::size_t start = ResidentMemory::now();
    EXPECT_TRUE(sender->log().waitFor("Push.frame", frames, std::chrono::seconds(120)));
    const std::size_t peak = ResidentMemory::peak();
    EXPECT_EQ(0u, sender->log().count("Pump.error"));
    EXPECT_TRUE(session.isConnected());
    if (measured) {
        EXPECT_LT(peak, start + growthBound)
            << "grew from " << (start >> 20) << " MB to " << (peak >> 20) << " MB";
    }
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

INSTANTIATE_TEST_SUITE_P(Frames, SessionFastSender,
                         ::testing::Values(FastSenderCase{"two_way_bands", false},
                                           FastSenderCase{"one_way_strips", true}),
                         [](const ::testing::TestParamInfo<FastSenderCase>& info) {
                             return info.param.name;
                         });

TEST(SessionHealth, reports_warning_then_error_as_pulses_stop_and_ok_when_they_resume)
{
    SenderScript script;
    script.syncTimeoutMs = 400;
    auto sender = startSender(script);
    LinkedSession session;
    // The status thread looks once a second, and a threshold counts only from
    // its second late look: the warning is seen between the two time-outs,
    // whose gap leaves room for a machine that stalls the thread.
    session.setWarnTimeout(250);
    session.setErrorTimeout(6000);
    HealthLog log;
    ZyrUtils::CSlot<HealthLog> ok(&log, &HealthLog::ok);
    ZyrUtils::CSlot<HealthLog> warning(&log, &HealthLog::warning);
    ZyrUtils::CSlot<HealthLog> error(&log, &HealthLog::error);
    ZyrUtils::Connect(session.m_connectionOkSignal, ok);
    ZyrUtils::Connect(session.m_connectionWarningSignal, warning);
    ZyrUtils::Connect(session.m_connectionErrorSignal, error);

    connectTo(session, *sender);
    // The time-out goes oneway: the sender may take it after the connect has returned.
    EXPECT_TRUE(waitUntil([&] { return sender->settings().syncTimeoutMs == 6000; }))
        << sender->settings().syncTimeoutMs;
    // The receiver pulses every half of the sender's time-out.
    ASSERT_TRUE(sender->log().waitFor("Sender.sync", 3, std::chrono::seconds(10)));
    sender->receiver().pushSync();
    ASSERT_TRUE(waitUntil([&] { return log.get().size() >= 2; }, std::chrono::seconds(30)));
    EXPECT_EQ((std::vector<std::string>{"warning", "error"}), log.get());

    // Pulses again until the next look has seen one.
    ASSERT_TRUE(waitUntil(
        [&] {
            sender->receiver().pushSync();
            return log.get().size() >= 3;
        },
        std::chrono::seconds(30)));
    EXPECT_EQ((std::vector<std::string>{"warning", "error", "ok"}), log.get());
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

// A listener that throws at every report ends each pass; the status thread
// still waits its period before it looks again, rather than reporting the
// same change over and over as fast as it can, an ERROR line each time.
TEST(SessionHealth, a_pass_ended_by_a_throwing_listener_is_followed_by_the_usual_wait)
{
    SenderScript script;
    script.syncTimeoutMs = 400;
    auto sender = startSender(script);
    LinkedSession session;
    session.setWarnTimeout(100);
    struct Refuser
    {
        std::mutex mutex;
        std::vector<std::chrono::steady_clock::time_point> calls;
        void warning()
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                calls.push_back(std::chrono::steady_clock::now());
            }
            throw std::runtime_error("refused");
        }
        std::size_t count()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return calls.size();
        }
    } refuser;
    ZyrUtils::CSlot<Refuser> warning(&refuser, &Refuser::warning);
    ZyrUtils::Connect(session.m_connectionWarningSignal, warning);
    TestSupport::LogCapture capture;

    connectTo(session, *sender);
    sender->receiver().pushSync();
    ASSERT_TRUE(waitUntil([&] { return refuser.count() >= 3; }, std::chrono::seconds(30)));
    session.disconnect(DisconnectByReceiver);
    sender->stop();

    // The status thread waits a second between two looks; the wait may be
    // longer on a busy machine, never much shorter.
    std::lock_guard<std::mutex> lock(refuser.mutex);
    for (std::size_t i = 1; i < refuser.calls.size(); ++i)
        EXPECT_GE(refuser.calls[i] - refuser.calls[i - 1], std::chrono::milliseconds(500)) << "report " << i;
    EXPECT_TRUE(capture.contains("ERROR - ReceiverSession::ConnectionStatusThread::run Unhandled exception"))
        << capture.text();
}

// A sender's sync time-out, the receiver's pulse interval for it, and how many
// pulses a test waits for: enough that the next longer interval a wrong rule
// could give would not bring them within the wait.
struct PulseCase
{
    int senderTimeoutMs;
    int intervalMs;
    int pulses;
};

void PrintTo(const PulseCase& c, std::ostream* out)
{
    *out << "sender time-out " << c.senderTimeoutMs;
}

class SessionPulse : public ::testing::TestWithParam<PulseCase>
{
};

// Half the sender's time-out, at most a second; a second when half of it is not
// positive. Each pulse follows a whole interval, so n pulses take at least n
// intervals from the connect; a busy machine may delay them, by at most the wait's
// five extra seconds here.
TEST_P(SessionPulse, comes_every_half_of_the_sender_timeout_at_most_a_second)
{
    const PulseCase& c = GetParam();
    SenderScript script;
    script.syncTimeoutMs = c.senderTimeoutMs;
    auto sender = startSender(script);
    LinkedSession session;
    const auto start = std::chrono::steady_clock::now();
    connectTo(session, *sender);
    const std::chrono::milliseconds least(static_cast<long long>(c.pulses) * c.intervalMs);
    EXPECT_TRUE(sender->log().waitFor("Sender.sync", static_cast<std::size_t>(c.pulses),
                                      least + std::chrono::seconds(5)))
        << sender->log().count("Sender.sync") << " pulses";
    EXPECT_GE(std::chrono::steady_clock::now() - start, least);
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

INSTANTIATE_TEST_SUITE_P(Table, SessionPulse,
                         ::testing::Values(PulseCase{5000, 1000, 4}, PulseCase{1500, 750, 4},
                                           PulseCase{400, 200, 10}, PulseCase{3, 1, 20},
                                           PulseCase{1, 1000, 3}, PulseCase{0, 1000, 3},
                                           PulseCase{-5, 1000, 3}),
                         [](const ::testing::TestParamInfo<PulseCase>& info) {
                             const int t = info.param.senderTimeoutMs;
                             return (t < 0 ? "minus_" : "") + std::to_string(t < 0 ? -t : t) + "_ms";
                         });

TEST(SessionCodec, chooses_the_first_supported_codec_of_the_sender_and_follows_a_change)
{
    SenderScript script;
    script.codecs = {ZyrCodec::CodecJpegLs, ZyrCodec::CodecOstrel2};
    auto sender = startSender(script);
    LinkedSession session;
    int changes = 0;
    QObject::connect(&session, &Receiver::IReceiverSession::signalCodecChanged,
                     [&](Receiver::IReceiverSession&) { ++changes; });
    EXPECT_FALSE(session.isCodecLossless());
    TestSupport::LogCapture capture;
    connectTo(session, *sender);
    ASSERT_TRUE(sender->log().waitFor("Codec.setCodec"));
    EXPECT_EQ(ZyrCodec::CodecJpegLs, sender->settings().codec);
    EXPECT_TRUE(capture.contains("ReceiverSession: sender codecs: JPEG-LS Ostrel2 "));
    EXPECT_TRUE(capture.contains("  using codec 3"));

    // The sender switches to NC: the servant follows, the session reports it.
    TestPeer::ImageUpdate update;
    update.codec = ZyrCodec::CodecNc;
    update.width = update.height = 8;
    update.data = Ice::ByteSeq(16, 0);
    sender->receiver().pushFrame({update});
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));
    EXPECT_FALSE(session.isCodecLossless());
    session.disconnect(DisconnectByReceiver);
    EXPECT_FALSE(session.isCodecLossless());
    sender->stop();
}

TEST(SessionOlderSender, missing_operations_are_logged_and_their_features_skipped)
{
    SenderScript script;
    script.missingOperations = {"getLens", "getSupportedCodecs", "isImagePrefetchEnabled", "getSyncTimeout",
                                "setQualityBoost"};
    auto sender = startSender(script);
    LinkedSession session;
    TestSupport::LogCapture capture;
    connectTo(session, *sender);
    EXPECT_FALSE(session.getProxies()->m_lensPrx);
    EXPECT_TRUE(capture.contains("ProxyContainer::init: Sender lens is not supported."));
    ASSERT_TRUE(sender->log().waitFor("Codec.setCodec"));
    EXPECT_EQ(ZyrCodec::CodecOstrel2, sender->settings().codec);
    EXPECT_TRUE(capture.contains("ReceiverSession:initCodec: getSupportedCodecs interface does not exist"));
    EXPECT_TRUE(capture.contains("                           falling back to Ostrel2 codec"));
    session.slotSetQualityBoost(true);
    EXPECT_TRUE(capture.contains("ReceiverSession:slotSetQualityBoost: setQualityBoost interface does not exist"));

    session.setMaxImageUpdateRequests(4);
    EXPECT_TRUE(capture.contains("ReceiverSession::setMaxImageUpdateRequests: Image prefetch is not supported!"));
    session.slotRequestImageUpdatesFromSenderContinuously();
    ASSERT_TRUE(sender->log().waitFor("Display.requestImageUpdate", 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(1u, sender->log().count("Display.requestImageUpdate"));
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

} // namespace

namespace {

// Every reason, under either of its names, is reported once and unchanged; a
// second disconnect, and a connection error before the director acts, report
// nothing.
class SessionDisconnectReason : public ::testing::TestWithParam<EmbeddedDisconnectReason>
{
};

TEST_P(SessionDisconnectReason, is_reported_exactly_once_and_unchanged)
{
    auto sender = startSender();
    LinkedSession session;
    connectTo(session, *sender);
    struct Listener
    {
        std::vector<int> reasons;
        int errors = 0;
        void onDisconnected(EmbeddedDisconnectReason reason) { reasons.push_back(reason); }
        void onError() { ++errors; }
    } listener;
    ZyrUtils::CSlot<Listener, EmbeddedDisconnectReason> slot(&listener, &Listener::onDisconnected);
    ZyrUtils::CSlot<Listener> error(&listener, &Listener::onError);
    ZyrUtils::Connect(session.m_disconnectedSignal, slot);
    ZyrUtils::Connect(session.m_connectionErrorSignal, error);
    int qtReports = 0;
    QObject::connect(&session, &Receiver::IReceiverSession::signalDisconnected,
                     [&](Receiver::IReceiverSession&) { ++qtReports; });

    session.disconnect(GetParam());
    session.disconnect(GetParam());
    EXPECT_EQ(listener.reasons, std::vector<int>{static_cast<int>(GetParam())});
    EXPECT_EQ(qtReports, 1);
    EXPECT_EQ(listener.errors, 0);
    sender->stop();
}

INSTANTIATE_TEST_SUITE_P(AllReasons, SessionDisconnectReason,
                         ::testing::Values(DisconnectByController, DisconnectByUser, DisconnectByClient,
                                           DisconnectUnknown, DisconnectByReceiver, DisconnectBySender,
                                           DisconnectNetworkTimeout, DisconnectConnectionError),
                         [](const ::testing::TestParamInfo<EmbeddedDisconnectReason>& info) {
                             return "value_" + std::to_string(info.param) + "_case_" + std::to_string(info.index);
                         });

} // namespace
