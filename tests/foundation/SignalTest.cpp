/*
 * Fires typed signals into slots bound to member functions, first on one thread and then on
 * several at once. Connect ties a signal to a slot, fire calls the slots tied to it, and the tie
 * ends when either side is destroyed or disconnected. Listener writes its calls down as strings to
 * show which arguments arrived, while Counter notices calls that overlap. A slot is built from a
 * plain pointer to its receiver, so the receiver has to outlive the slot in each test.
 */
#include "CSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using ZyrUtils::Connect;
using ZyrUtils::CSignal;
using ZyrUtils::CSlot;

namespace {

// The name goes in front of what none and one record, so the calls of two listeners can be told
// apart, as in "a1" and "b1".
struct Listener
{
    std::vector<std::string> calls;
    std::string name = "L";

    void none() { calls.push_back(name + "()"); }
    void one(int a) { calls.push_back(name + std::to_string(a)); }
    void two(int a, const std::string& b) { calls.push_back(std::to_string(a) + b); }
    void three(int a, int b, int c) { calls.push_back(std::to_string(a + b + c)); }
    // Records nothing in calls; its result goes out through the pointer, which shows that a
    // pointer argument arrives unchanged.
    void four(int a, int b, int c, std::string* out) { *out = std::to_string(a * b * c); }
};

} // namespace

TEST(Signals, carry_zero_to_four_arguments)
{
    Listener l;
    CSignal<> s0;
    CSignal<int> s1;
    CSignal<int, const std::string&> s2;
    CSignal<int, int, int> s3;
    CSignal<int, int, int, std::string*> s4;
    CSlot<Listener> c0(&l, &Listener::none);
    CSlot<Listener, int> c1(&l, &Listener::one);
    CSlot<Listener, int, const std::string&> c2(&l, &Listener::two);
    CSlot<Listener, int, int, int> c3(&l, &Listener::three);
    CSlot<Listener, int, int, int, std::string*> c4(&l, &Listener::four);
    Connect(s0, c0);
    Connect(s1, c1);
    Connect(s2, c2);
    Connect(s3, c3);
    Connect(s4, c4);

    std::string out;
    s0.fire();
    s1.fire(5);
    s2.fire(1, "x");
    s3.fire(1, 2, 3);
    s4.fire(2, 3, 4, &out);
    // Four entries for five signals: "6" is 1 + 2 + 3 from three, and four wrote 2 * 3 * 4 = 24 to
    // out instead.
    EXPECT_EQ(l.calls, (std::vector<std::string>{"L()", "L5", "1x", "6"}));
    EXPECT_EQ(out, "24");
}

TEST(Signals, duplicate_connect_is_one_entry_and_order_is_connection_order)
{
    Listener a, b;
    a.name = "a";
    b.name = "b";
    std::vector<std::string> order;
    CSignal<int> signal;
    CSlot<Listener, int> sa(&a, &Listener::one), sb(&b, &Listener::one);
    Connect(signal, sb);
    Connect(signal, sa);
    // sb is already connected, so this adds nothing: fire(1) reaches b once, and after fire(2) its
    // calls are "b1" and "b2" rather than four entries.
    Connect(signal, sb);
    signal.fire(1);
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_EQ(b.calls.size(), 1u);

    signal.fire(2); // empty signals and second rounds are fine too
    CSignal<int>().fire(3);
    EXPECT_EQ(b.calls, (std::vector<std::string>{"b1", "b2"}));
}

TEST(Signals, destroyed_slot_is_no_longer_called)
{
    Listener l;
    CSignal<int> signal;
    {
        CSlot<Listener, int> slot(&l, &Listener::one);
        Connect(signal, slot);
        signal.fire(1);
    }
    // The slot is gone but the listener is not, so a call that still got through would show up as
    // "L2".
    signal.fire(2);
    EXPECT_EQ(l.calls, (std::vector<std::string>{"L1"}));
}

TEST(Signals, signal_destroyed_before_its_slot_leaves_nothing_dangling)
{
    Listener l;
    CSlot<Listener, int> slot(&l, &Listener::one);
    {
        CSignal<int> signal;
        Connect(signal, slot);
    }
    // The slot must have dropped its tie to the dead signal by now; connecting it to a new one
    // shows that it is still usable.
    CSignal<int> other;
    Connect(other, slot);
    other.fire(4);
    EXPECT_EQ(l.calls, (std::vector<std::string>{"L4"}));
    // slot's destructor runs after other's here, and must not touch the first signal.
}

TEST(Signals, disconnect_all_leaves_every_signal_and_allows_reconnecting)
{
    Listener l;
    CSignal<int> s1, s2, s3;
    CSlot<Listener, int> slot(&l, &Listener::one);
    Connect(s1, slot);
    Connect(s2, slot);
    Connect(s3, slot);
    // One call ends all three ties. The later Connect restores only the one to s2, so the single
    // entry is "L9".
    slot.disconnectAll();
    s1.fire(1);
    s2.fire(2);
    s3.fire(3);
    EXPECT_TRUE(l.calls.empty());
    Connect(s2, slot);
    s2.fire(9);
    EXPECT_EQ(l.calls, (std::vector<std::string>{"L9"}));
}

namespace {
struct Counter
{
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    int total = 0; // guarded by the signal's lock
    void hit(int n)
    {
        // fetch_add returns the value before the addition, so anything but 0 means another thread
        // is inside hit at this moment.
        if (inside.fetch_add(1) != 0)
            ++overlaps;
        // A plain int on purpose of the check: calls that were not serialised could lose additions
        // and leave the total short.
        total += n;
        inside.fetch_sub(1);
    }
};
} // namespace

TEST(Signals, firing_from_several_threads_is_serialised)
{
    Counter counter;
    CSignal<int> signal;
    CSlot<Counter, int> slot(&counter, &Counter::hit);
    Connect(signal, slot);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                signal.fire(1);
        });
    // The threads are joined before total is read, since it is not atomic, and before the slot and
    // signal go out of scope.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter.total, 16000);
    EXPECT_EQ(counter.overlaps, 0);
}

TEST(Signals, slot_destroyed_while_another_thread_fires_is_never_called_after)
{
    Listener keep;
    CSignal<int> signal;
    // This slot stays connected throughout, so the firing thread has a call to make in each round
    // while other slots come and go.
    CSlot<Listener, int> keeper(&keep, &Listener::one);
    Connect(signal, keeper);
    std::atomic<bool> stop{false};
    std::thread firer([&] {
        while (!stop)
            signal.fire(0);
    });
    for (int i = 0; i < 200; ++i) {
        auto counter = std::make_unique<Counter>();
        auto slot = std::make_unique<CSlot<Counter, int>>(counter.get(), &Counter::hit);
        Connect(signal, *slot);
        slot.reset();    // waits for a fire in progress
        counter.reset(); // nothing may call into it now
    }
    // The firing thread uses signal and stop by reference, so it must have ended before either is
    // destroyed.
    stop = true;
    firer.join();
    SUCCEED();
}

namespace {

// What the other thread does to the slot while the signal goes.
enum class SlotEnd { Destroyed, DisconnectedAll };

// What this thread does to the signal while the slot goes.
enum class SignalEnd { Destroyed, DisconnectedAll };

struct TeardownRace
{
    SlotEnd slotEnd;
    SignalEnd signalEnd;
    // Serves as the printed parameter and as the suffix of the test's name, where GoogleTest
    // accepts only letters, digits and underscores.
    const char* name;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TeardownRace; otherwise failures print the raw bytes.
void PrintTo(const TeardownRace& race, std::ostream* out)
{
    *out << race.name;
}

class SignalAndSlotTornDownAtOnce : public ::testing::TestWithParam<TeardownRace>
{
};

} // namespace

// Each side detaches itself from the other under the other's lock; a signal and
// its slot that go on two threads at once must neither touch the one already
// freed nor wait for each other for ever. The sanitizer build reports the first.
TEST_P(SignalAndSlotTornDownAtOnce, neither_touches_freed_memory_nor_deadlocks)
{
    const TeardownRace race = GetParam();
    Counter counter;
    for (int round = 0; round < 1000; ++round) {
        auto signal = std::make_unique<CSignal<int>>();
        // A second signal that stays alive, so the slot has to leave one signal that is going and
        // one that is not.
        auto other = std::make_unique<CSignal<int>>();
        auto slot = std::make_unique<CSlot<Counter, int>>(&counter, &Counter::hit);
        Connect(*signal, *slot);
        Connect(*other, *slot);
        // Both threads go on together.
        std::atomic<int> ready{0};
        // Each thread counts itself in and spins until both have arrived. Spinning rather than
        // sleeping lets them go on nearly together, which makes a collision likelier.
        const auto meet = [&ready] {
            ++ready;
            while (ready < 2) {
            }
        };
        std::thread slotThread([&] {
            meet();
            if (race.slotEnd == SlotEnd::Destroyed)
                slot.reset();
            else
                slot->disconnectAll();
        });
        meet();
        if (race.signalEnd == SignalEnd::Destroyed)
            signal.reset();
        else
            signal->disconnectAll();
        // The other thread may reset slot, and both work on the shared ties, so nothing is looked
        // at until it has ended.
        slotThread.join();
        // Neither signal that is left calls the slot any more.
        if (signal)
            signal->fire(1);
        // The slot leaves this signal whichever way it ended, so total stays 0 through all 1000
        // rounds.
        other->fire(1);
    }
    EXPECT_EQ(counter.total, 0) << "a detached slot was called";
}

// In each of the three pairs at least one side is destroyed, so freed memory is in play every
// time.
INSTANTIATE_TEST_SUITE_P(
    Races, SignalAndSlotTornDownAtOnce,
    ::testing::Values(TeardownRace{SlotEnd::Destroyed, SignalEnd::Destroyed, "slot_and_signal_destroyed"},
                      TeardownRace{SlotEnd::DisconnectedAll, SignalEnd::Destroyed,
                                   "slot_disconnected_signal_destroyed"},
                      TeardownRace{SlotEnd::Destroyed, SignalEnd::DisconnectedAll,
                                   "slot_destroyed_signal_disconnected"}),
    [](const ::testing::TestParamInfo<TeardownRace>& info) { return std::string(info.param.name); });
