// The clipboard device session against the loopback test sender: what passes
// its gates in each state, switching on and off, the version question, failed
// calls, malformed data, the sender's calls while a pull waits, a pull that
// would never end, the sender's remote clipboard made while the sender talks
// (with the X11 clipboard of an Xvfb of the program's own), and its end.
#include "SessionFixture.h"

#include "ClipboardChunks.h"
#include "ClipboardDataFields.h"
#include "ClipboardDeviceSessionIce.h"
#include "ClipboardManager.h"
#include "LocalUser.h"
#include "LogCapture.h"
#include "PumpUntil.h"
#include "RemoteCpb.h"
#include "RemoteOperations.h"
#include "SenderDeviceFactory.h"
#include "WaitingRequest.h"

#include <ReceiverSessionIce.h>

#include <Ice/Ice.h>
#include <IceUtil/Exception.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

using SessionTest::LinkedSession;
using SessionTest::waitUntil;
using ZyrClipboard::ClipboardData;
using ZyrClipboard::ClipboardDeviceSessionIce;
using ZyrClipboard::ClipboardDeviceSessionIcePtr;

const ClipboardData None{0, {}, 0};
// Ends a test that would otherwise hang; never reached when the receiver works.
const std::chrono::seconds kPatience(60);

// What the session's signals carried, as text, in order.
struct Heard
{
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<ClipboardData> data;
    bool throwOnTypes = false;

    void note(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    void types(const std::vector<std::string>& list)
    {
        if (throwOnTypes)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        note("types " + std::to_string(list.size()));
    }
    void select(const ZyrClipboard::ClipboardTypeInfo& info) { note("select " + info.type); }
    void request(const ZyrClipboard::AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr& callback)
    {
        note("request");
        callback->ice_response(ClipboardData{2, {'o', 'k'}, 0});
    }
    void filter(const std::string& text) { note("filter " + text); }
    void chunkSize(int size) { note("chunk size " + std::to_string(size)); }
    void setData(const ClipboardData& chunk)
    {
        note("data " + std::to_string(chunk.size));
        std::lock_guard<std::mutex> lock(mutex);
        data.push_back(chunk);
    }
    void destroyed(const std::string& id) { note("destroy " + id); }
    void disabled(const std::string& id) { note("disable " + id); }
    void enabled() { note("enable"); }
};

class ClipboardChannel : public ::testing::Test
{
protected:
    void start(const TestPeer::SenderScript& script = TestPeer::SenderScript(),
               const TestPeer::SenderOptions& options = TestPeer::SenderOptions())
    {
        sender = SessionTest::startSender(script, options);
        SessionTest::connectWithDevices(session, *sender);
        device = session.getDeviceFactory()->createClipboardDevice();
        peer = sender->deviceFactory()->latest<TestPeer::SenderClipboardDevice>();
        ASSERT_TRUE(peer);
        ASSERT_TRUE(waitUntil([&] { return peer->isConnected(); }));
        ZyrUtils::Connect(device->m_setClipboardTypesSignal, onTypes);
        ZyrUtils::Connect(device->m_selectClipboardTypeSignal, onSelect);
        ZyrUtils::Connect(device->m_getClipboardDataSignal, onRequest);
        ZyrUtils::Connect(device->m_setClipboardFormatFilterStringSignal, onFilter);
        ZyrUtils::Connect(device->m_setClipboardChunkSizeSignal, onChunkSize);
        ZyrUtils::Connect(device->m_setClipboardDataSignal, onData);
        ZyrUtils::Connect(device->m_destroySignal, onDestroy);
        ZyrUtils::Connect(device->m_disableSignal, onDisable);
        ZyrUtils::Connect(device->m_enableSignal, onEnable);
    }

    void TearDown() override
    {
        session.disconnect(DisconnectByReceiver);
        if (sender)
            sender->stop();
    }

    // The receiver's half as the sender calls it.
    ZyrClipboard::ClipboardDeviceSessionIceIntfPrx receiverHalf() const
    {
        return ZyrClipboard::ClipboardDeviceSessionIceIntfPrx::uncheckedCast(peer->getRemoteTwowayProxy());
    }

    // Every call the sender can make, in order.
    void senderCallsEverything()
    {
        peer->announceTypes({"1", "13"});
        peer->selectType("1");
        receiverHalf()->setClipboardFormatFilterString("|1|");
        receiverHalf()->setClipboardChunkSize(4096);
        peer->sendData(ClipboardData{1, {'x'}, 0});
        peer->sendData(None);
    }

    std::unique_ptr<TestPeer::TestSender> sender;
    LinkedSession session;
    ClipboardDeviceSessionIcePtr device;
    TestPeer::SenderClipboardDevicePtr peer;
    Heard heard;
    ZyrUtils::CSlot<Heard, const std::vector<std::string>&> onTypes{&heard, &Heard::types};
    ZyrUtils::CSlot<Heard, const ZyrClipboard::ClipboardTypeInfo&> onSelect{&heard, &Heard::select};
    ZyrUtils::CSlot<Heard, const ZyrClipboard::AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr&> onRequest{
        &heard, &Heard::request};
    ZyrUtils::CSlot<Heard, const std::string&> onFilter{&heard, &Heard::filter};
    ZyrUtils::CSlot<Heard, int> onChunkSize{&heard, &Heard::chunkSize};
    ZyrUtils::CSlot<Heard, const ClipboardData&> onData{&heard, &Heard::setData};
    ZyrUtils::CSlot<Heard, const std::string&> onDestroy{&heard, &Heard::destroyed};
    ZyrUtils::CSlot<Heard, const std::string&> onDisable{&heard, &Heard::disabled};
    ZyrUtils::CSlot<Heard> onEnable{&heard, &Heard::enabled};
};

TEST(ClipboardSessionAlone, calls_nobody_before_it_is_paired_and_answers_version_one)
{
    const ClipboardDeviceSessionIcePtr alone =
        ClipboardDeviceSessionIce::create(SessionTest::facadeCommunicator(), nullptr);
    EXPECT_TRUE(ClipboardDeviceSessionIce::isSupported());
    EXPECT_FALSE(alone->isEnabled());
    alone->setClipboardTypes({"1"});
    alone->selectClipboardType(ZyrClipboard::ClipboardTypeInfo{"1", 0});
    alone->setClipboardData(None);
    ClipboardData data{1, {'k'}, 0};
    alone->getClipboardData(data);
    EXPECT_EQ(data, (ClipboardData{1, {'k'}, 0}));
    int version = -1;
    alone->getInterfaceVersion(version);
    EXPECT_EQ(version, 1);
    alone->doGetInterfaceVersion(version);
    EXPECT_EQ(version, 1);
    alone->destroy();
}

TEST_F(ClipboardChannel, switched_off_passes_on_only_format_lists_and_empty_data)
{
    start();
    EXPECT_FALSE(device->isEnabled());
    senderCallsEverything();
    EXPECT_EQ(heard.all(), (std::vector<std::string>{"types 2", "data 0"}));

    // A data request is answered at once, with nothing.
    EXPECT_EQ(peer->fetchData(), None);
    EXPECT_EQ(heard.all().size(), 2u);
    int version = 0;
    device->doGetInterfaceVersion(version);
    EXPECT_EQ(version, 1);
}

TEST_F(ClipboardChannel, switched_on_passes_on_every_call_and_calls_the_sender)
{
    start();
    device->enable();
    senderCallsEverything();
    EXPECT_EQ(peer->fetchData().bytes, (Ice::ByteSeq{'o', 'k'}));
    EXPECT_EQ(heard.all(), (std::vector<std::string>{"enable", "types 2", "select 1", "filter |1|", "chunk size 4096",
                                                     "data 1", "data 0", "request"}));

    peer->offerData(ClipboardData{3, {'a', 'b', 'c'}, 0});
    device->setClipboardTypes({"1"});
    device->selectClipboardType(ZyrClipboard::ClipboardTypeInfo{"1", 0});
    device->setClipboardFormatFilterString("|1|2|");
    device->setClipboardChunkSize(512);
    device->setClipboardData(ClipboardData{1, {'z'}, 0});
    ClipboardData fetched;
    device->getClipboardData(fetched);
    EXPECT_EQ(fetched, (ClipboardData{3, {'a', 'b', 'c'}, 0}));
    TestPeer::CallLog& log = sender->log();
    // One-way calls: the sender may handle them in any order.
    for (const char* operation : {"Clipboard.setClipboardTypes", "Clipboard.selectClipboardType",
                                  "Clipboard.setClipboardFormatFilterString", "Clipboard.setClipboardChunkSize",
                                  "Clipboard.setClipboardData"})
        ASSERT_TRUE(log.waitFor(operation)) << operation;
    EXPECT_EQ(log.calls("Clipboard.setClipboardTypes").at(0).arguments, "1");
    EXPECT_EQ(log.calls("Clipboard.selectClipboardType").at(0).arguments, "1");
    EXPECT_EQ(log.calls("Clipboard.setClipboardFormatFilterString").at(0).arguments, "|1|2|");
    EXPECT_EQ(log.calls("Clipboard.setClipboardChunkSize").at(0).arguments, "512");
    EXPECT_EQ(log.calls("Clipboard.setClipboardData").at(0).bytes, Ice::ByteSeq{'z'});
}

TEST_F(ClipboardChannel, switching_on_and_off_signals_and_logs_only_a_change)
{
    TestSupport::LogCapture log(4);
    start();
    device->enable();
    device->enable();
    EXPECT_TRUE(device->isEnabled());
    device->disable();
    device->disable();
    EXPECT_FALSE(device->isEnabled());
    EXPECT_EQ(heard.all(), (std::vector<std::string>{"enable", "disable " + device->getSessionId()}));
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("INFO  - ClipboardDeviceSessionIce: clipboard enabled"));
    EXPECT_TRUE(log.contains("INFO  - ClipboardDeviceSessionIce: clipboard disabled"));
}

struct VersionCase
{
    const char* name;
    int answered;       // the script's version
    bool lacksOperation;
    int version;        // what the receiver learns
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.name;
}

class SenderVersion : public ClipboardChannel, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(SenderVersion, is_asked_once_switched_on_and_a_failed_question_counts_as_zero)
{
    TestPeer::SenderScript script;
    script.clipboardVersion = GetParam().answered;
    if (GetParam().lacksOperation)
        script.missingOperations.insert("getInterfaceVersion");
    start(script);
    int version = -1;
    device->getInterfaceVersion(version);
    EXPECT_EQ(version, 1); // not asked while switched off
    device->enable();
    device->getInterfaceVersion(version);
    EXPECT_EQ(version, GetParam().version);
    EXPECT_TRUE(device->isAlive());
}

INSTANTIATE_TEST_SUITE_P(Clipboard, SenderVersion,
                         ::testing::Values(VersionCase{"pushing_sender", 1, false, 1},
                                           VersionCase{"pulling_sender", 0, false, 0},
                                           VersionCase{"older_sender", 1, true, 0}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// The remote clipboard of a sender that takes pushes (version 1): the
// receiver's data goes to the sender as it is set, in order, and nothing is
// kept for the sender to fetch: a request of the sender finds no data and is
// answered with none once its wait ends.
TEST_F(ClipboardChannel, a_remote_clipboard_pushes_to_a_sender_of_version_one_and_queues_nothing)
{
    TestPeer::SenderScript script;
    script.clipboardVersion = 1;
    // The sender takes the connection's calls in order, as a real one does: the
    // one-way pushes may otherwise be handled on two threads in either order.
    TestPeer::SenderOptions options;
    options.properties = {"Ice.ThreadPool.Server.Serialize=1"};
    start(script, options);
    device->enable();
    const ZyrClipboard::RemoteCpbPtr remote = new ZyrClipboard::RemoteCpb(device);
    remote->slotEnable();
    // Its operations run in order: once the filter arrives, the version is known.
    remote->setFilter("|1|");
    ASSERT_TRUE(sender->log().waitFor("Clipboard.setClipboardFormatFilterString", 1, kPatience));
    ASSERT_EQ(sender->log().calls("Clipboard.getInterfaceVersion").size(), 1u);

    remote->setData(ClipboardData{3, {'o', 'n', 'e'}, 0});
    remote->slotSetChunkSize(1); // changes nothing
    remote->setData(ClipboardData{3, {'t', 'w', 'o'}, 0});
    ASSERT_TRUE(sender->log().waitFor("Clipboard.setClipboardData", 2, kPatience));
    const std::vector<TestPeer::RecordedCall> pushed = sender->log().calls("Clipboard.setClipboardData");
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_EQ(pushed[0].bytes, (Ice::ByteSeq{'o', 'n', 'e'}));
    EXPECT_EQ(pushed[1].bytes, (Ice::ByteSeq{'t', 'w', 'o'}));

    const ClipboardTest::WaitingRequestPtr request = new ClipboardTest::WaitingRequest();
    remote->slotGetData(request);
    ASSERT_TRUE(waitUntil([&] { return request->answers().size() == 1; }, kPatience));
    EXPECT_EQ(request->answers().front(), None);
    remote->stop();
}

TEST_F(ClipboardChannel, a_failed_call_is_logged_once_and_nothing_more_goes_out)
{
    TestSupport::LogCapture log(2);
    start();
    device->enable();
    const Ice::ConnectionPtr connection = device->getRemoteOnewayProxy()->ice_getCachedConnection();
    ASSERT_TRUE(connection);
    sender->stop();
    ASSERT_TRUE(waitUntil([&] {
        try {
            connection->throwException();
            return false;
        } catch (const Ice::LocalException&) {
            return true; // closed: the next call must connect again, and finds nobody
        }
    }));
    device->setClipboardTypes({"1"});
    device->setClipboardTypes({"1"});
    ClipboardData data = None;
    device->getClipboardData(data);
    EXPECT_FALSE(device->isAlive());
    std::vector<std::string> lines = log.lines();
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& line) {
                                   return line.find("ClipboardDeviceSessionIce::") == std::string::npos;
                               }),
                lines.end());
    ASSERT_EQ(lines.size(), 1u) << log.text();
    EXPECT_NE(lines[0].find("ERROR - ClipboardDeviceSessionIce::setClipboardTypes(): Exception - "), std::string::npos);
    int version = -1;
    device->getInterfaceVersion(version);
    EXPECT_EQ(version, 1);
    sender.reset();
}

TEST_F(ClipboardChannel, a_malformed_record_is_logged_and_passed_on_as_no_data)
{
    TestSupport::LogCapture log(2);
    start();
    device->enable();
    peer->sendData(ClipboardData{5, {'a'}, 0});
    EXPECT_TRUE(log.contains("ERROR - ClipboardDeviceSessionIce::doSetClipboardData(): malformed clipboard data - size "
                             "5, 1 bytes, remaining 0"));
    std::lock_guard<std::mutex> lock(heard.mutex);
    EXPECT_EQ(heard.data, std::vector<ClipboardData>{None});
}

TEST_F(ClipboardChannel, an_ice_failure_in_a_listener_marks_the_session_not_alive)
{
    TestSupport::LogCapture log(2);
    start();
    heard.throwOnTypes = true;
    peer->announceTypes({"1"});
    EXPECT_FALSE(device->isAlive());
    EXPECT_TRUE(log.contains("ERROR - ClipboardDeviceSessionIce::doSetClipboardTypes(): Exception - "));
}

TEST_F(ClipboardChannel, destroy_tells_its_listeners_once)
{
    start();
    const std::string id = device->getSessionId();
    device->destroy();
    device->destroy();
    EXPECT_EQ(heard.all(), std::vector<std::string>{"destroy " + id});
    EXPECT_FALSE(device->isConnected());
}

// The sender answers the receiver's pull of its data only once the
// announcement of its own clipboard has gone through, as a sender that does its
// clipboard work in order does: the receiver must take the announcement while
// the pull waits. Were the pull to hold the session's lock, each side would wait
// for the other until the call's time-out, and the pull would then fail and
// mark the session dead.
TEST_F(ClipboardChannel, takes_the_senders_calls_while_its_pull_waits_for_the_answer)
{
    TestPeer::SenderScript script;
    script.heldOperations.insert("getClipboardData");
    start(script);
    device->enable();
    peer->offerData(ClipboardData{2, {'h', 'i'}, 0});
    auto pulling = std::async(std::launch::async, [this] {
        ClipboardData data = None;
        device->getClipboardData(data);
        return data;
    });
    ASSERT_TRUE(sender->log().waitFor("Held.getClipboardData", 1, kPatience));
    auto announcing = std::async(std::launch::async, [this] { peer->announceTypes({"1"}); });
    const bool announced = announcing.wait_for(kPatience) == std::future_status::ready;
    sender->updateScript([](TestPeer::SenderScript& s) { s.heldOperations.erase("getClipboardData"); });
    EXPECT_TRUE(announced) << "the sender's call waited for the pull, which waits for the sender";
    EXPECT_EQ(pulling.get(), (ClipboardData{2, {'h', 'i'}, 0}));
    announcing.get();
    EXPECT_TRUE(device->isAlive());
    const std::vector<std::string> calls = heard.all();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "types 1"), 1);
}

// A sender whose chunks never end the transfer (each says one more byte
// follows, and the next does not continue it): the receiver's pull ends at the
// first chunk that breaks the transfer, and the endpoint that asked gets the
// empty record. Pulled on, it would hold the remote clipboard's operation
// thread for as long as the sender answers.
TEST_F(ClipboardChannel, a_pull_whose_chunks_never_end_the_transfer_ends_with_no_data)
{
    TestSupport::LogCapture log(2);
    start();
    device->enable();
    peer->offerData(ClipboardData{1, {'x'}, 1});
    auto pulling = std::async(std::launch::async, [this] { ZyrClipboard::RemoteGetDataRequest(device).execute(); });
    const bool ended = pulling.wait_for(kPatience) == std::future_status::ready;
    peer->offerData(None); // lets a pull that went on end
    pulling.get();
    ASSERT_TRUE(ended) << "the pull went on for as long as the sender answered";
    std::lock_guard<std::mutex> lock(heard.mutex);
    EXPECT_EQ(heard.data, (std::vector<ClipboardData>{ClipboardData{1, {'x'}, 1}, None}));
    EXPECT_TRUE(log.contains("ERROR - RemoteGetDataRequest::execute(): the sender's data was dropped - "));
}

// Holds the thread that runs its slot until let go.
class Gate
{
public:
    void pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    bool waitEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [this] { return m_entered; });
    }
    void letGo()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

// The manager makes the remote clipboard of a sender that announces its
// clipboard meanwhile. Making it is held where it joins the session's enable
// signal (which a switch-on in progress holds), after it joined the sender's
// calls: an announcement there must find the endpoint whole, with its thread,
// held by the manager and heard by it, and reach the local clipboard (the X11
// one, switched on, which asks the sender for the format announced).
TEST_F(ClipboardChannel, a_sender_announcing_while_its_remote_clipboard_is_made_reaches_it_whole)
{
    REQUIRE_OWN_DISPLAY();
    TestSupport::LogCapture log;
    start();
    ZyrClipboard::ClipboardManager* manager = ZyrClipboard::ClipboardManager::Instance();
    manager->enableClipboardEvents(true);
    // Made here, on the GUI thread, where the program makes it; the remote
    // clipboard made below finds it.
    manager->addLocalClipboard(ZyrClipboard::CpbTypeLocal);
    Gate gate;
    ZyrUtils::CSlot<Gate> holdEnable(&gate, &Gate::pass);
    ZyrUtils::Connect(device->m_enableSignal, holdEnable);
    auto enabling = std::async(std::launch::async, [this] { device->enable(); });
    ASSERT_TRUE(gate.waitEntered());
    auto adding = std::async(std::launch::async,
                             [this, manager] { manager->addClipboard(device, ZyrClipboard::CpbTypeLocal); });

    TestPeer::CallLog& calls = sender->log();
    auto announcing = std::async(std::launch::async, [this, &calls] {
        while (calls.count("Clipboard.selectClipboardType") == 0 && device->isAlive()) {
            peer->announceTypes({"1"});
            std::this_thread::yield();
        }
    });
    const bool announced = ClipboardTest::pumpUntil(
        [&] { return announcing.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, kPatience);
    gate.letGo();
    EXPECT_TRUE(announced) << "the sender's announcement never came back";
    enabling.get();
    adding.get();
    announcing.get();
    EXPECT_TRUE(device->isAlive());
    EXPECT_FALSE(log.contains("ClipboardDeviceSessionIce::doSetClipboardTypes(): Exception")) << log.text();
    ASSERT_FALSE(calls.calls("Clipboard.selectClipboardType").empty());
    EXPECT_EQ(calls.calls("Clipboard.selectClipboardType").front().arguments, "1");
    // Held once: a filter for every clipboard reaches one remote clipboard.
    manager->slotSetFilter("|9|", "none");
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                  return line.find("RemoteCpb::setFilter: (format filter) setting remote filter as = |9|") !=
                         std::string::npos;
              }))
        << log.text();
    // The session's end takes the endpoint out of the manager again.
}

} // namespace
