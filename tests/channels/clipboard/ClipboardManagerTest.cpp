// The clipboard manager's relay between real endpoints: the remote clipboards
// it makes with addClipboard from clipboard device sessions paired with
// loopback test senders, and the X11 clipboard of the program's own display,
// where xclip plays the local user. Announcements and the owner, render
// requests and their one requester, data chunks, filters, a sender switched off
// or gone, the local clipboard's life; and the null endpoint.
//
// The senders take pushes (interface version 1): whatever the manager gives a
// remote clipboard reaches its sender as a call it records, in the order the
// manager gave it. The local clipboard asks the owner for format "1" as soon as
// an announcement reaches it, and shows what it got at a paste.
#include "SessionFixture.h"

#include "ClipboardDataFields.h"
#include "ClipboardDeviceSessionIce.h"
#include "ClipboardManager.h"
#include "LocalUser.h"
#include "LogCapture.h"
#include "NullCpb.h"
#include "PumpUntil.h"
#include "SenderDeviceFactory.h"

#include <ReceiverSessionIce.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using ClipboardTest::LocalUser;
using ClipboardTest::pumpUntil;
using ZyrClipboard::ClipboardData;
using ZyrClipboard::ClipboardManager;
using ZyrClipboard::IClipboardPtr;

typedef std::vector<std::string> Texts;

// The empty record, as a sender records a push of it.
const char* const Nothing = "size=0 remaining=0";
// The filter the fixture sends to learn that earlier work has arrived.
const char* const Fence = "|0|";
// Ends a wait that would otherwise hang; never reached when the receiver works.
const std::chrono::seconds kPatience(30);

ClipboardData chunk(int n, int remaining)
{
    return ClipboardData{n, Ice::ByteSeq(static_cast<std::size_t>(n), 'x'), remaining};
}

std::string pushed(int n, int remaining)
{
    return "size=" + std::to_string(n) + " remaining=" + std::to_string(remaining);
}

// One test sender with its clipboard device session, switched on, whose remote
// clipboard the manager made. The sender answers no selection by itself: a test
// sends the owner's chunks.
class Endpoint
{
public:
    // inOrder false: the sender handles a connection's calls on several threads,
    // so that its own calls still get their answers while it holds one of the
    // receiver's (its pushes of several chunks may then arrive out of order).
    Endpoint(ZyrClipboard::ZyrCpbType type, bool inOrder)
    {
        TestPeer::SenderScript script;
        script.clipboardVersion = 1;
        // Each connection's calls handled in order, as a real sender does.
        TestPeer::SenderOptions options;
        if (inOrder)
            options.properties = {"Ice.ThreadPool.Server.Serialize=1"};
        sender = SessionTest::startSender(script, options);
        SessionTest::connectWithDevices(session, *sender);
        device = session.getDeviceFactory()->createClipboardDevice();
        peer = sender->deviceFactory()->latest<TestPeer::SenderClipboardDevice>();
        if (!device || !peer || !SessionTest::waitUntil([this] { return peer->isConnected(); }))
            throw std::runtime_error("the clipboard device session was not paired");
        peer->setAnswerSelections(false);
        ClipboardManager::Instance()->addClipboard(device, type);
        device->enable();
    }

    ~Endpoint()
    {
        session.disconnect(DisconnectByReceiver);
        sender->stop();
    }

    std::string id() const { return device->getSessionId(); }

    // The sender's calls: what a recording endpoint's signals stood for.
    void announce(const Texts& types) { peer->announceTypes(types); }
    void ask(const std::string& type) { peer->selectType(type); }
    void send(const ClipboardData& data) { peer->sendData(data); }
    void sendFilter(const std::string& filter)
    {
        ZyrClipboard::ClipboardDeviceSessionIceIntfPrx::uncheckedCast(peer->getRemoteTwowayProxy())
            ->setClipboardFormatFilterString(filter);
    }

    // What reached the sender, one text per call: format lists ("1,13"), the
    // formats it was asked to render, the chunks pushed ("size=3 remaining=0"),
    // the filters (the fixture's fences left out).
    Texts updates() const { return arguments("setClipboardTypes"); }
    Texts renders() const { return arguments("selectClipboardType"); }
    Texts data() const { return arguments("setClipboardData"); }
    Texts filters() const
    {
        Texts all = arguments("setClipboardFormatFilterString");
        all.erase(std::remove(all.begin(), all.end(), std::string(Fence)), all.end());
        return all;
    }
    std::size_t fences() const
    {
        const Texts all = arguments("setClipboardFormatFilterString");
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), std::string(Fence)));
    }

    // Waits, handling the GUI thread's events, until the sender recorded the
    // operation n times.
    bool waitFor(const std::string& operation, std::size_t n = 1) const
    {
        return pumpUntil([&] { return sender->log().count("Clipboard." + operation) >= n; }, kPatience);
    }

    std::unique_ptr<TestPeer::TestSender> sender;
    SessionTest::LinkedSession session;
    ZyrClipboard::ClipboardDeviceSessionIcePtr device;
    TestPeer::SenderClipboardDevicePtr peer;
    std::size_t fencesSent = 0;

private:
    Texts arguments(const std::string& operation) const
    {
        Texts texts;
        for (const TestPeer::RecordedCall& call : sender->log().calls("Clipboard." + operation))
            texts.push_back(call.arguments);
        return texts;
    }
};

class Manager : public ::testing::Test
{
protected:
    void SetUp() override { REQUIRE_OWN_DISPLAY(); }

    void TearDown() override
    {
        endpoints.clear();
        ClipboardManager::destroy();
    }

    // A sender whose remote clipboard the manager makes, after the local
    // clipboard of the type; ready once the sender's version is known (the
    // question goes before the fence on the remote clipboard's thread).
    Endpoint& add(ZyrClipboard::ZyrCpbType type = ZyrClipboard::CpbTypeLocal, bool inOrder = true)
    {
        endpoints.emplace_back(new Endpoint(type, inOrder));
        Endpoint& added = *endpoints.back();
        EXPECT_TRUE(added.waitFor("getInterfaceVersion"));
        fence();
        return added;
    }

    // A sender with no local clipboard beside it (the external type is refused).
    Endpoint& addSender(bool inOrder = true) { return add(ZyrClipboard::CpbTypeExternal, inOrder); }

    // The owner announces format "1" and the requester asks for it: true once
    // the owner is asked to render it.
    bool request(Endpoint& owner, Endpoint& requester)
    {
        owner.announce({"1"});
        // The two senders call on connections of their own: the ask would
        // otherwise race the announcement to the manager.
        fence(&owner);
        requester.ask("1");
        return owner.waitFor("selectClipboardType");
    }

    // The owner announces format "1", which the local clipboard (switched on)
    // asks for at once: true once the owner is asked to render it.
    static bool localRequest(Endpoint& owner)
    {
        owner.announce({"1"});
        return owner.waitFor("selectClipboardType");
    }

    // The local clipboard was answered with the empty record.
    static bool localGotNothing(const TestSupport::LogCapture& log)
    {
        return pumpUntil([&] { return log.contains("ERROR - LinuxLocalCpb::setData() called without any data"); },
                         kPatience);
    }

    // What the manager queued for the remote clipboards so far has reached their
    // senders: a filter for every clipboard goes out after it, in order. From an
    // endpoint, the filter first passes that endpoint's own thread, so what its
    // sender's earlier calls set off is queued everywhere before it.
    void fence(Endpoint* from = nullptr)
    {
        if (from)
            sendFence([from] { from->sendFilter(Fence); }, from);
        sendFence([this] { manager->slotSetFilter(Fence, "none"); }, nullptr);
    }

    // A paste of the local user gives text (the local clipboard sets it on the
    // GUI thread, some time after the data came in).
    void expectPasted(const std::string& text)
    {
        EXPECT_TRUE(user.waitForPaste(text)) << "last paste: " << user.lastPaste();
    }

    ClipboardManager* manager = ClipboardManager::Instance();
    std::vector<std::unique_ptr<Endpoint>> endpoints;
    LocalUser user;

private:
    void sendFence(const std::function<void()>& send, Endpoint* source)
    {
        std::vector<Endpoint*> waiting;
        for (const std::unique_ptr<Endpoint>& endpoint : endpoints)
            if (endpoint.get() != source && endpoint->device->isEnabled() && endpoint->device->isConnected()) {
                ++endpoint->fencesSent;
                waiting.push_back(endpoint.get());
            }
        send();
        for (Endpoint* endpoint : waiting)
            EXPECT_TRUE(pumpUntil([endpoint] { return endpoint->fences() >= endpoint->fencesSent; }, kPatience))
                << "the fence did not reach " << endpoint->id();
    }
};

TEST_F(Manager, an_announcement_reaches_every_other_endpoint_and_makes_its_endpoint_the_owner)
{
    manager->enableClipboardEvents(true);
    Endpoint& a = add();
    Endpoint& b = add();
    a.announce({"1", "13"});
    ASSERT_TRUE(b.waitFor("setClipboardTypes"));
    EXPECT_EQ(b.updates(), Texts{"1,13"});
    // The local clipboard took it too, and asks the owner for the text.
    ASSERT_TRUE(a.waitFor("selectClipboardType"));
    EXPECT_EQ(a.renders(), Texts{"1"});
    a.send(ClipboardData{3, {'h', 'i', 0}, 0});
    expectPasted("hi");
    fence(&a);
    EXPECT_TRUE(a.updates().empty());

    // An empty list is relayed like any other and moves the ownership too.
    b.announce({});
    ASSERT_TRUE(a.waitFor("setClipboardTypes"));
    EXPECT_EQ(a.updates(), Texts{""});
    a.ask("1");
    ASSERT_TRUE(b.waitFor("selectClipboardType"));
    EXPECT_EQ(b.renders(), Texts{"1"});
    EXPECT_EQ(a.renders(), Texts{"1"});
}

TEST_F(Manager, the_owner_may_be_asked_for_its_own_contents)
{
    Endpoint& a = addSender();
    ASSERT_TRUE(request(a, a));
    EXPECT_EQ(a.renders(), Texts{"1"});
    a.send(chunk(3, 0));
    ASSERT_TRUE(a.waitFor("setClipboardData"));
    EXPECT_EQ(a.data(), Texts{pushed(3, 0)});
}

// A request that cannot be passed to an owner is answered at once, empty.
struct Unservable
{
    const char* name;
    bool announce;     // A owns the contents
    bool ownerEnabled; // A's session is switched on
    bool otherPending; // B already waits for data
};

void PrintTo(const Unservable& c, std::ostream* os)
{
    *os << c.name;
}

class UnservableRequest : public Manager, public ::testing::WithParamInterface<Unservable>
{
};

TEST_P(UnservableRequest, is_answered_with_the_empty_record_and_leaves_a_pending_one_alone)
{
    Endpoint& a = addSender();
    Endpoint& b = addSender();
    Endpoint& c = addSender();
    // A switched-off session still passes on its format lists.
    if (!GetParam().ownerEnabled)
        a.device->disable();
    if (GetParam().announce) {
        a.announce({"1"});
        ASSERT_TRUE(c.waitFor("setClipboardTypes"));
    }
    if (GetParam().otherPending) {
        b.ask("1");
        ASSERT_TRUE(a.waitFor("selectClipboardType"));
    }

    c.ask("1");
    ASSERT_TRUE(c.waitFor("setClipboardData"));
    EXPECT_EQ(c.data(), Texts{Nothing});
    if (GetParam().otherPending) {
        a.send(chunk(2, 0));
        ASSERT_TRUE(b.waitFor("setClipboardData"));
        EXPECT_EQ(b.data(), Texts{pushed(2, 0)});
        fence(&a);
        EXPECT_EQ(c.data().size(), 1u);
    }
    EXPECT_EQ(a.renders().size(), GetParam().otherPending ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Render, UnservableRequest,
                         ::testing::Values(Unservable{"no_owner", false, true, false},
                                           Unservable{"owner_switched_off", true, false, false},
                                           Unservable{"another_request_pending", true, true, true}),
                         [](const ::testing::TestParamInfo<Unservable>& info) { return std::string(info.param.name); });

TEST_F(Manager, the_chunks_of_a_transfer_reach_the_requester_and_the_last_ends_the_request)
{
    manager->enableClipboardEvents(true);
    Endpoint& a = add();
    Endpoint& b = add();
    ASSERT_TRUE(localRequest(a));
    a.send(chunk(10, 15));
    a.send(chunk(10, 5));
    a.send(chunk(5, 0));
    expectPasted(std::string(25, 'x'));
    a.send(chunk(4, 0)); // no request pending any more: dropped
    fence(&a);
    EXPECT_EQ(user.paste(), std::string(25, 'x'));

    // To a remote requester, chunk by chunk.
    b.ask("1");
    ASSERT_TRUE(a.waitFor("selectClipboardType", 2));
    a.send(chunk(10, 15));
    a.send(chunk(10, 5));
    a.send(chunk(5, 0));
    a.send(chunk(4, 0));
    fence(&a);
    EXPECT_EQ(b.data(), (Texts{pushed(10, 15), pushed(10, 5), pushed(5, 0)}));
}

TEST_F(Manager, only_the_endpoint_asked_to_render_feeds_the_request)
{
    Endpoint& a = addSender();
    Endpoint& b = addSender();
    Endpoint& c = addSender();
    ASSERT_TRUE(request(a, c));
    b.send(chunk(3, 0));
    b.send(ClipboardData{0, {}, 0});
    fence(&b);
    EXPECT_TRUE(c.data().empty());
    a.send(chunk(2, 0));
    ASSERT_TRUE(c.waitFor("setClipboardData"));
    fence(&a);
    EXPECT_EQ(c.data(), Texts{pushed(2, 0)});
}

TEST_F(Manager, a_transfer_that_breaks_ends_the_request_empty_with_a_log_line)
{
    TestSupport::LogCapture log;
    Endpoint& a = addSender();
    Endpoint& b = addSender();
    ASSERT_TRUE(request(a, b));
    a.send(chunk(10, 15));
    a.send(chunk(10, 10)); // 20 where 15 were to follow
    a.send(chunk(5, 0));   // no request pending any more
    fence(&a);
    EXPECT_EQ(b.data(), (Texts{pushed(10, 15), Nothing}));
    EXPECT_TRUE(log.contains("ERROR - ClipboardManager::slotSetData(): clipboard data dropped"));

    b.ask("1"); // the manager is free again
    EXPECT_TRUE(a.waitFor("selectClipboardType", 2));
}

TEST_F(Manager, switching_off_the_owners_session_withdraws_its_offer_everywhere)
{
    TestSupport::LogCapture log;
    manager->enableClipboardEvents(true);
    Endpoint& a = add();
    Endpoint& b = add();
    ASSERT_TRUE(localRequest(a));
    a.device->disable();
    ASSERT_TRUE(b.waitFor("setClipboardTypes", 2));
    EXPECT_EQ(b.updates(), (Texts{"1", ""}));
    // The pending request ends: the local clipboard gets the empty record.
    EXPECT_TRUE(localGotNothing(log)) << log.text();
    EXPECT_TRUE(log.contains("DEBUG - received formats: no formats available")) << log.text();

    b.ask("1"); // no owner now
    ASSERT_TRUE(b.waitFor("setClipboardData"));
    EXPECT_EQ(b.data(), Texts{Nothing});
    fence(&b);
    EXPECT_TRUE(a.updates().empty());
    EXPECT_EQ(a.renders().size(), 1u);
}

TEST_F(Manager, switching_off_another_session_keeps_the_owner_and_still_ends_a_pending_request)
{
    TestSupport::LogCapture log;
    manager->enableClipboardEvents(true);
    Endpoint& a = add();
    Endpoint& b = add();
    ASSERT_TRUE(localRequest(a));
    ASSERT_TRUE(b.waitFor("setClipboardTypes"));
    b.device->disable();
    EXPECT_TRUE(localGotNothing(log)) << log.text();
    b.device->enable();
    b.ask("1");
    ASSERT_TRUE(a.waitFor("selectClipboardType", 2));
    EXPECT_EQ(a.renders(), (Texts{"1", "1"}));
    fence(&a);
    EXPECT_EQ(b.updates(), Texts{"1"});
}

TEST_F(Manager, the_last_remote_clipboard_takes_the_local_one_and_the_factory_with_it)
{
    TestSupport::LogCapture log;
    Endpoint& a = add();
    Endpoint& b = add();
    a.device->destroy();
    manager->slotSetFilter("|2|", "none");
    ASSERT_TRUE(b.waitFor("setClipboardFormatFilterString", b.fencesSent + 1));
    EXPECT_EQ(b.filters(), Texts{"|2|"});
    EXPECT_TRUE(a.filters().empty());
    EXPECT_TRUE(log.contains("DEBUG - LinuxLocalCpb::setFilter(): |2|")) << log.text();

    // A destroyed endpoint no longer speaks for anyone: the sender's calls no
    // longer reach it (the session may refuse the call as well).
    try {
        a.announce({"1"});
    } catch (const Ice::LocalException&) {
    }
    fence();
    EXPECT_TRUE(b.updates().empty());

    b.device->destroy();
    manager->slotSetFilter("|3|", "none");
    EXPECT_EQ(b.filters(), Texts{"|2|"});
    EXPECT_FALSE(log.contains("LinuxLocalCpb::setFilter(): |3|")) << "the local clipboard went with the last remote one";

    // The type chooses the local clipboard again: the X11 one, by its log line
    // and its id (a filter from itself is not passed back to it).
    manager->addLocalClipboard(ZyrClipboard::CpbTypeLocal);
    manager->slotSetFilter("|4|", "Local clipboard");
    manager->slotSetFilter("|5|", "none");
    EXPECT_FALSE(log.contains("LinuxLocalCpb::setFilter(): |4|")) << log.text();
    EXPECT_TRUE(log.contains("DEBUG - LinuxLocalCpb::setFilter(): |5|")) << log.text();
}

TEST_F(Manager, destroying_an_unknown_session_removes_nothing_but_ends_a_pending_request)
{
    TestSupport::LogCapture log;
    manager->enableClipboardEvents(true);
    Endpoint& a = add();
    ASSERT_TRUE(localRequest(a));
    manager->slotDestroy("nobody");
    EXPECT_TRUE(localGotNothing(log)) << log.text();
    manager->slotSetFilter("|2|", "none");
    ASSERT_TRUE(a.waitFor("setClipboardFormatFilterString", a.fencesSent + 1));
    EXPECT_EQ(a.filters(), Texts{"|2|"});
}

// The manager lets a session go while work of its sender still waits on the
// session's remote clipboard, behind a question to the sender that holds the
// clipboard's thread: a filter the sender set, then a data request of the
// sender. The manager's own call lets it go; the session stays up, its question
// still held. None of it is passed on once the session is let go: the other
// senders never get the filter, and the request is answered with no data, once
// the clipboard is done with what it still runs.
TEST_F(Manager, a_session_let_go_passes_on_nothing_that_still_waited_on_its_clipboard)
{
    Endpoint& a = addSender(false);
    Endpoint& b = addSender();
    a.sender->updateScript([](TestPeer::SenderScript& s) { s.heldOperations = {"getInterfaceVersion"}; });
    a.device->disable();
    a.device->enable(); // the clipboard asks the sender's version again
    ASSERT_TRUE(a.sender->log().waitFor("Held.getInterfaceVersion", 1, kPatience));
    a.sendFilter("|9|");
    // Heard after the clipboard has queued its answer.
    struct Requests
    {
        std::atomic<int> heard{0};
        void note(const ZyrClipboard::AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr&) { ++heard; }
    } requests;
    ZyrUtils::CSlot<Requests, const ZyrClipboard::AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr&> onRequest(
        &requests, &Requests::note);
    ZyrUtils::Connect(a.device->m_getClipboardDataSignal, onRequest);
    auto fetched = std::async(std::launch::async, [&a] { return a.peer->fetchData(); });
    // The question goes on before the test waits for the request, also after a
    // failed assertion.
    struct LetGo
    {
        TestPeer::TestSender& sender;
        void operator()() const
        {
            sender.updateScript([](TestPeer::SenderScript& s) { s.heldOperations.clear(); });
        }
        ~LetGo() { (*this)(); }
    } letGo{*a.sender};
    ASSERT_TRUE(pumpUntil([&] { return requests.heard == 1; }, kPatience));

    ClipboardManager::destroySession(a.id());
    letGo();
    ASSERT_EQ(fetched.wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(fetched.get(), (ClipboardData{0, {}, 0}));
    manager->slotSetFilter("|1|", "none");
    ASSERT_TRUE(pumpUntil(
        [&] {
            const Texts got = b.filters();
            return std::find(got.begin(), got.end(), "|1|") != got.end();
        },
        kPatience));
    EXPECT_EQ(b.filters(), Texts{"|1|"});
}

TEST_F(Manager, a_filter_reaches_every_endpoint_but_its_source)
{
    TestSupport::LogCapture log;
    Endpoint& a = add();
    Endpoint& b = add();
    manager->slotSetFilter("|1|", "none");
    a.sendFilter("|13|");
    fence(&a);
    EXPECT_EQ(a.filters(), Texts{"|1|"});
    EXPECT_EQ(b.filters(), (Texts{"|1|", "|13|"}));
    EXPECT_TRUE(log.contains("DEBUG - LinuxLocalCpb::setFilter(): |1|")) << log.text();
    EXPECT_TRUE(log.contains("DEBUG - LinuxLocalCpb::setFilter(): |13|")) << log.text();
}

TEST_F(Manager, the_external_type_is_refused_and_the_senders_still_share)
{
    TestSupport::LogCapture log;
    manager->addLocalClipboard(ZyrClipboard::CpbTypeExternal);
    EXPECT_TRUE(log.contains("ERROR - ClipboardManager::initLocalClipboardFactory(): Request for external clipboard "
                             "type when proxy use unavailable"));
    Endpoint& a = addSender();
    Endpoint& b = addSender();
    EXPECT_FALSE(log.contains("LinuxLocalCpb::setFilter")) << "no local clipboard: " << log.text();
    a.announce({"1"});
    ASSERT_TRUE(b.waitFor("setClipboardTypes"));
    EXPECT_EQ(b.updates(), Texts{"1"});
}

TEST_F(Manager, clipboard_events_switch_the_local_clipboard_now_and_when_it_is_made)
{
    TestSupport::LogCapture log;
    manager->enableClipboardEvents(true);
    EXPECT_TRUE(log.contains("DEBUG - ClipboardManager::enableClipboardEvents(1)"));
    Endpoint& a = add(); // made switched on: it follows the X11 clipboard
    user.copy("local");
    ASSERT_TRUE(a.waitFor("setClipboardTypes"));
    EXPECT_EQ(a.updates().front(), "1");
    manager->addLocalClipboard(ZyrClipboard::CpbTypeDefault); // a second request keeps the first clipboard

    manager->enableClipboardEvents(false);
    a.announce({"1"});
    fence(&a);
    const Texts lines = log.lines();
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                  return line.find("DEBUG - LinuxLocalCpb::update(): clipboard disabled - return") != std::string::npos;
              }))
        << log.text();
    EXPECT_TRUE(a.renders().empty());
}

TEST_F(Manager, a_request_left_without_data_too_long_gives_way_to_the_next)
{
    TestSupport::LogCapture log;
    manager->enableClipboardEvents(true);
    Endpoint& a = add();
    Endpoint& b = add();
    ASSERT_TRUE(localRequest(a));
    const auto asked = std::chrono::steady_clock::now();
    // Before the limit, the next request is turned away and the first stays.
    b.ask("1");
    ASSERT_TRUE(b.waitFor("setClipboardData"));
    EXPECT_EQ(b.data(), Texts{Nothing});
    fence(&b);
    EXPECT_EQ(a.renders(), Texts{"1"});
    EXPECT_FALSE(log.contains("LinuxLocalCpb::setData() called without any data"));
    // The limit passed without data (the wait is the limit itself).
    while (std::chrono::steady_clock::now() - asked <= std::chrono::seconds(ClipboardManager::StaleRequestSeconds))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    b.ask("1");
    ASSERT_TRUE(a.waitFor("selectClipboardType", 2));
    EXPECT_EQ(a.renders(), (Texts{"1", "1"}));
    EXPECT_TRUE(localGotNothing(log)) << log.text();
    EXPECT_TRUE(log.contains("WARN  - ClipboardManager::slotRender(): a request without data for 15000 ms is "
                             "answered empty"))
        << log.text();
}

TEST_F(Manager, proxy_strings_are_never_used)
{
    TestSupport::LogCapture log;
    add();
    EXPECT_EQ(manager->getLocalClipboardProxyString(), "");
    manager->setRemoteClipboardProxyString("clipboard:tcp -p 1");
    EXPECT_TRUE(log.contains("ERROR - ClipboardManager::setRemoteClipboardProxyString(): No proxy allowed"));
}

TEST(NullClipboard, holds_asks_for_and_passes_on_nothing)
{
    const IClipboardPtr null = new ZyrClipboard::NullCpb();
    int emitted = 0;
    struct Counter
    {
        int* count;
        void any(const std::vector<std::string>&, ZyrClipboard::IClipboard*) { ++*count; }
        void data(const ClipboardData&, ZyrClipboard::IClipboard*) { ++*count; }
    } counter{&emitted};
    ZyrUtils::CSlot<Counter, const std::vector<std::string>&, ZyrClipboard::IClipboard*> onUpdate(&counter, &Counter::any);
    ZyrUtils::CSlot<Counter, const ClipboardData&, ZyrClipboard::IClipboard*> onData(&counter, &Counter::data);
    ZyrUtils::Connect(null->m_updateSignal, onUpdate);
    ZyrUtils::Connect(null->m_setDataSignal, onData);
    std::thread other([&] {
        null->update({"1"});
        null->render("1");
        null->setData(chunk(1, 0));
    });
    null->setClipboardEnabled(true);
    null->setProxyString("x");
    null->setFilter("|1|");
    null->lock();
    null->unlock();
    null->stop();
    other.join();
    EXPECT_FALSE(null->isClipboardEnabled());
    EXPECT_EQ(null->getId(), "Null Clipboard");
    EXPECT_EQ(null->getProxyString(), "");
    EXPECT_EQ(emitted, 0);
}

} // namespace
