// The clipboard manager's relay between recording endpoints: announcements and
// the owner, render requests and their one requester, data chunks, filters,
// a sender switched off or gone, the local clipboard's life; and the null
// endpoint.
#include "ClipboardManager.h"
#include "LogCapture.h"
#include "NullCpb.h"
#include "RecordingClipboard.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using ClipboardTest::RecordingClipboard;
using ClipboardTest::RecordingClipboardPtr;
using ZyrClipboard::ClipboardData;
using ZyrClipboard::ClipboardManager;
using ZyrClipboard::IClipboardPtr;

typedef std::vector<std::string> Formats;

const ClipboardData None{0, {}, 0};

ClipboardData chunk(int n, int remaining)
{
    return ClipboardData{n, Ice::ByteSeq(static_cast<std::size_t>(n), 'x'), remaining};
}

class Manager : public ::testing::Test
{
protected:
    void TearDown() override { ClipboardManager::destroy(); }

    void wire(RecordingClipboard& clipboard, bool withFilter)
    {
        ZyrUtils::Connect(clipboard.m_renderSignal, manager->m_renderSlot);
        ZyrUtils::Connect(clipboard.m_updateSignal, manager->m_updateSlot);
        ZyrUtils::Connect(clipboard.m_setDataSignal, manager->m_setDataSlot);
        if (withFilter)
            ZyrUtils::Connect(clipboard.m_setFilterSignal, manager->m_setFilterSlot);
    }

    RecordingClipboardPtr addRemote(const std::string& id)
    {
        RecordingClipboardPtr remote = new RecordingClipboard(id);
        wire(*remote, true);
        manager->addRemoteClipboard(remote);
        return remote;
    }

    // The local clipboard, made by the manager through a factory of the test's.
    RecordingClipboardPtr addLocal(ZyrClipboard::ZyrCpbType type = ZyrClipboard::CpbTypeLocal)
    {
        manager->setLocalClipboardFactory([this](ClipboardManager*, bool enabled) {
            ++factoryCalls;
            RecordingClipboardPtr made = new RecordingClipboard("Local clipboard", enabled);
            wire(*made, false);
            local = made;
            return IClipboardPtr(made);
        });
        manager->addLocalClipboard(type);
        return local;
    }

    ClipboardManager* manager = ClipboardManager::Instance();
    RecordingClipboardPtr local;
    int factoryCalls = 0;
};

TEST_F(Manager, an_announcement_reaches_every_other_endpoint_and_makes_its_endpoint_the_owner)
{
    const RecordingClipboardPtr a = addRemote("A");
    const RecordingClipboardPtr b = addRemote("B");
    manager->enableClipboardEvents(true);
    addLocal();
    a->announce({"1", "13"});
    EXPECT_TRUE(a->updates().empty());
    EXPECT_EQ(b->updates(), (std::vector<Formats>{{"1", "13"}}));
    EXPECT_EQ(local->updates(), (std::vector<Formats>{{"1", "13"}}));

    local->ask("1");
    EXPECT_EQ(a->renders(), Formats{"1"});

    // An empty list is relayed like any other and moves the ownership too.
    a->send(None);
    local->announce({});
    EXPECT_EQ(a->updates(), (std::vector<Formats>{{}}));
    b->ask("1");
    EXPECT_EQ(local->renders(), Formats{"1"});
}

TEST_F(Manager, the_owner_may_be_asked_for_its_own_contents)
{
    const RecordingClipboardPtr a = addRemote("A");
    a->announce({"1"});
    a->ask("1");
    EXPECT_EQ(a->renders(), Formats{"1"});
    a->send(chunk(3, 0));
    EXPECT_EQ(a->data(), std::vector<ClipboardData>{chunk(3, 0)});
}

// A request that cannot be passed to an owner is answered at once, empty.
struct Unservable
{
    const char* name;
    bool announce;       // A owns the contents
    bool ownerEnabled;   // A takes part
    bool otherPending;   // B already waits for data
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
    const RecordingClipboardPtr a = addRemote("A");
    const RecordingClipboardPtr b = addRemote("B");
    addLocal();
    if (GetParam().announce)
        a->announce({"1"});
    if (GetParam().otherPending)
        b->ask("1");
    a->setClipboardEnabled(GetParam().ownerEnabled);

    local->ask("1");
    EXPECT_EQ(local->data(), std::vector<ClipboardData>{None});
    if (GetParam().otherPending) {
        a->send(chunk(2, 0));
        EXPECT_EQ(b->data(), std::vector<ClipboardData>{chunk(2, 0)});
        EXPECT_EQ(local->data().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Render, UnservableRequest,
                         ::testing::Values(Unservable{"no_owner", false, true, false},
                                           Unservable{"owner_switched_off", true, false, false},
                                           Unservable{"another_request_pending", true, true, true}),
                         [](const ::testing::TestParamInfo<Unservable>& info) { return std::string(info.param.name); });

TEST_F(Manager, the_chunks_of_a_transfer_reach_the_requester_and_the_last_ends_the_request)
{
    const RecordingClipboardPtr a = addRemote("A");
    addLocal();
    a->announce({"1"});
    local->ask("1");
    a->send(chunk(10, 15));
    a->send(chunk(10, 5));
    a->send(chunk(5, 0));
    a->send(chunk(4, 0)); // no request pending any more: dropped
    EXPECT_EQ(local->data(), (std::vector<ClipboardData>{chunk(10, 15), chunk(10, 5), chunk(5, 0)}));
}

TEST_F(Manager, only_the_endpoint_asked_to_render_feeds_the_request)
{
    const RecordingClipboardPtr a = addRemote("A");
    const RecordingClipboardPtr b = addRemote("B");
    addLocal();
    a->announce({"1"});
    local->ask("1");
    b->send(chunk(3, 0));
    b->send(None);
    EXPECT_TRUE(local->data().empty());
    a->send(chunk(2, 0));
    EXPECT_EQ(local->data(), std::vector<ClipboardData>{chunk(2, 0)});
}

TEST_F(Manager, a_transfer_that_breaks_ends_the_request_empty_with_a_log_line)
{
    TestSupport::LogCapture log;
    const RecordingClipboardPtr a = addRemote("A");
    addLocal();
    a->announce({"1"});
    local->ask("1");
    a->send(chunk(10, 15));
    a->send(chunk(10, 10)); // 20 where 15 were to follow
    a->send(chunk(5, 0));   // no request pending any more
    EXPECT_EQ(local->data(), (std::vector<ClipboardData>{chunk(10, 15), None}));
    EXPECT_TRUE(log.contains("ERROR - ClipboardManager::slotSetData(): clipboard data dropped"));

    local->ask("1"); // the manager is free again
    EXPECT_EQ(a->renders().size(), 2u);
}

TEST_F(Manager, switching_off_the_owners_session_withdraws_its_offer_everywhere)
{
    const RecordingClipboardPtr a = addRemote("A");
    const RecordingClipboardPtr b = addRemote("B");
    addLocal();
    a->announce({"1"});
    local->ask("1");
    manager->slotDisable("A");
    EXPECT_EQ(b->updates(), (std::vector<Formats>{{"1"}, {}}));
    EXPECT_EQ(local->updates(), (std::vector<Formats>{{"1"}, {}}));
    EXPECT_TRUE(a->updates().empty());
    EXPECT_EQ(local->data(), std::vector<ClipboardData>{None}); // the pending request ends

    b->ask("1"); // no owner now
    EXPECT_EQ(b->data(), std::vector<ClipboardData>{None});
    EXPECT_TRUE(a->renders().size() == 1);
}

TEST_F(Manager, switching_off_another_session_keeps_the_owner_and_still_ends_a_pending_request)
{
    const RecordingClipboardPtr a = addRemote("A");
    const RecordingClipboardPtr b = addRemote("B");
    addLocal();
    a->announce({"1"});
    local->ask("1");
    manager->slotDisable("B");
    EXPECT_EQ(local->data(), std::vector<ClipboardData>{None});
    EXPECT_EQ(b->updates(), (std::vector<Formats>{{"1"}}));
    b->ask("1");
    EXPECT_EQ(a->renders(), (Formats{"1", "1"}));
}

TEST_F(Manager, the_last_remote_clipboard_takes_the_local_one_and_the_factory_with_it)
{
    const RecordingClipboardPtr a = addRemote("A");
    const RecordingClipboardPtr b = addRemote("B");
    addLocal();
    manager->slotDestroy("A");
    manager->slotSetFilter("|2|", "none");
    EXPECT_TRUE(a->filters().empty());
    EXPECT_EQ(b->filters(), Formats{"|2|"});
    EXPECT_EQ(a->stops(), 1); // stopped before it was let go
    EXPECT_EQ(local->filters(), Formats{"|2|"});

    // A destroyed endpoint no longer speaks for anyone.
    a->announce({"1"});
    EXPECT_TRUE(b->updates().empty());

    manager->slotDestroy("B");
    manager->slotSetFilter("|3|", "none");
    EXPECT_EQ(b->filters(), Formats{"|2|"});
    EXPECT_EQ(local->filters(), Formats{"|2|"}) << "the local clipboard went with the last remote one";

    // The type chooses the factory again: the X11 clipboard this time, by its
    // log line and its id (a filter from itself is not passed back to it).
    TestSupport::LogCapture log;
    manager->addLocalClipboard(ZyrClipboard::CpbTypeLocal);
    manager->slotSetFilter("|4|", "Local clipboard");
    manager->slotSetFilter("|5|", "none");
    EXPECT_FALSE(log.contains("LinuxLocalCpb::setFilter(): |4|")) << log.text();
    EXPECT_TRUE(log.contains("DEBUG - LinuxLocalCpb::setFilter(): |5|")) << log.text();
    EXPECT_EQ(factoryCalls, 1);
}

TEST_F(Manager, destroying_an_unknown_session_removes_nothing_but_ends_a_pending_request)
{
    const RecordingClipboardPtr a = addRemote("A");
    addLocal();
    a->announce({"1"});
    local->ask("1");
    manager->slotDestroy("nobody");
    manager->slotSetFilter("|2|", "none");
    EXPECT_EQ(a->filters(), Formats{"|2|"});
    EXPECT_EQ(local->data(), std::vector<ClipboardData>{None});
}

TEST_F(Manager, a_filter_reaches_every_endpoint_but_its_source)
{
    const RecordingClipboardPtr a = addRemote("A");
    const RecordingClipboardPtr b = addRemote("B");
    addLocal();
    manager->slotSetFilter("|1|", "none");
    a->sendFilter("|13|");
    EXPECT_EQ(a->filters(), Formats{"|1|"});
    EXPECT_EQ(b->filters(), (Formats{"|1|", "|13|"}));
    EXPECT_EQ(local->filters(), (Formats{"|1|", "|13|"}));
}

TEST_F(Manager, the_external_type_is_refused_and_the_senders_still_share)
{
    TestSupport::LogCapture log;
    manager->addLocalClipboard(ZyrClipboard::CpbTypeExternal);
    EXPECT_TRUE(log.contains("ERROR - ClipboardManager::initLocalClipboardFactory(): Request for external clipboard "
                             "type when proxy use unavailable"));
    manager->slotSetFilter("|1|", "none");
    EXPECT_FALSE(log.contains("LinuxLocalCpb::setFilter")) << "no local clipboard: " << log.text();
    const RecordingClipboardPtr a = addRemote("A");
    const RecordingClipboardPtr b = addRemote("B");
    a->announce({"1"});
    EXPECT_EQ(b->updates(), (std::vector<Formats>{{"1"}}));
}

TEST_F(Manager, clipboard_events_switch_the_local_clipboard_now_and_when_it_is_made)
{
    TestSupport::LogCapture log;
    manager->enableClipboardEvents(true);
    EXPECT_TRUE(log.contains("DEBUG - ClipboardManager::enableClipboardEvents(1)"));
    addLocal();
    EXPECT_TRUE(local->isClipboardEnabled());
    addLocal(ZyrClipboard::CpbTypeDefault); // a second request keeps the first clipboard
    EXPECT_EQ(factoryCalls, 1);
    manager->enableClipboardEvents(false);
    EXPECT_FALSE(local->isClipboardEnabled());
}

TEST_F(Manager, a_request_left_without_data_too_long_gives_way_to_the_next)
{
    TestSupport::LogCapture log;
    const RecordingClipboardPtr a = addRemote("A");
    const RecordingClipboardPtr b = addRemote("B");
    addLocal();
    a->announce({"1"});
    local->ask("1");
    // Before the limit, the next request is turned away and the first stays.
    b->ask("1");
    EXPECT_EQ(b->data(), std::vector<ClipboardData>{None});
    EXPECT_TRUE(local->data().empty());
    EXPECT_EQ(a->renders(), Formats{"1"});
    // The limit passed without data (the wait is the limit itself).
    const auto asked = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - asked <= std::chrono::seconds(ClipboardManager::StaleRequestSeconds))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    b->ask("1");
    EXPECT_EQ(local->data(), std::vector<ClipboardData>{None});
    EXPECT_EQ(a->renders(), (Formats{"1", "1"}));
    EXPECT_TRUE(log.contains("WARN  - ClipboardManager::slotRender(): a request without data for 15000 ms is "
                             "answered empty"))
        << log.text();
}

TEST_F(Manager, proxy_strings_are_never_used)
{
    TestSupport::LogCapture log;
    addLocal();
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
