// The toolbar visibility machine: its transition table, the band at the top
// edge, its one-second timers, and the generic state framework under it.

#include "ViewFixture.h"

#include "Exception.h"
#include "MenubarVisibilityStateMachine.h"
#include "SettingKeys.h"
#include "State.h"
#include "StateMachine.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace ViewTest;
using Receiver::MenubarVisibilityStateMachine;

namespace {

enum class Event { In, Out, Show, Hide, ShowTimer, HideTimer };

const char* eventName(Event e)
{
    static const char* const names[] = {"mouse_in", "mouse_out", "show", "hide", "show_timer", "hide_timer"};
    return names[static_cast<int>(e)];
}

void send(MenubarVisibilityStateMachine& machine, Event e)
{
    switch (e) {
    case Event::In: machine.onMouseInRange(); break;
    case Event::Out: machine.onMouseOutRange(); break;
    case Event::Show: machine.onShowMenubar(); break;
    case Event::Hide: machine.onHideMenubar(); break;
    case Event::ShowTimer: machine.onShowTimerThresholdReached(); break;
    case Event::HideTimer: machine.onHideTimerThresholdReached(); break;
    }
}

// Brings a machine into the named state the way the pointer and requests would.
void reach(MenubarVisibilityStateMachine& machine, const std::string& state)
{
    if (state == "ManualVisibleState")
        machine.onShowMenubar();
    if (state != "HiddenState" && state != "ManualVisibleState")
        machine.onMouseInRange();
    if (state == "AutoVisibleState" || state == "AutoVisibleHideTimerState")
        machine.onShowTimerThresholdReached();
    if (state == "AutoVisibleHideTimerState")
        machine.onMouseOutRange();
    ASSERT_EQ(state, machine.getStateName());
}

// One row of the table: from a state, an event leads to a state and emits
// signalShowMenubar with these values (none, when the event is ignored).
struct Transition
{
    std::string from;
    Event event;
    std::string to;
    std::vector<bool> emitted;
};

std::ostream& operator<<(std::ostream& out, const Transition& t)
{
    return out << t.from << "_" << eventName(t.event);
}

class MenubarTable : public ::testing::TestWithParam<Transition>
{
protected:
    void SetUp() override { settings.setKey(Receiver::Keys::IsAutoMenubarEnabled, "1"); }
    SettingGuard settings;
};

TEST_P(MenubarTable, event_leads_to_the_tables_state_and_signal)
{
    const Transition& row = GetParam();
    MenubarVisibilityStateMachine machine;
    reach(machine, row.from);
    QSignalSpy shown(&machine, &MenubarVisibilityStateMachine::signalShowMenubar);
    send(machine, row.event);
    EXPECT_EQ(row.to, machine.getStateName());
    std::vector<bool> emitted;
    for (const QList<QVariant>& call : shown)
        emitted.push_back(call.at(0).toBool());
    EXPECT_EQ(row.emitted, emitted);
}

const std::string H = "HiddenState", M = "ManualVisibleState", HT = "HiddenStartShowTimerState",
                  A = "AutoVisibleState", AT = "AutoVisibleHideTimerState";
const std::vector<bool> none, on{true}, off{false};

INSTANTIATE_TEST_SUITE_P(
    FiveStates, MenubarTable,
    ::testing::Values(Transition{H, Event::In, HT, none}, Transition{H, Event::Out, H, none},
                      Transition{H, Event::Show, M, on}, Transition{H, Event::Hide, H, none},
                      Transition{H, Event::ShowTimer, H, none}, Transition{H, Event::HideTimer, H, none},
                      Transition{M, Event::In, M, none}, Transition{M, Event::Out, M, none},
                      Transition{M, Event::Show, M, none}, Transition{M, Event::Hide, H, off},
                      Transition{M, Event::ShowTimer, M, none}, Transition{M, Event::HideTimer, M, none},
                      Transition{HT, Event::In, HT, none}, Transition{HT, Event::Out, H, off},
                      Transition{HT, Event::Show, M, on}, Transition{HT, Event::Hide, H, off},
                      Transition{HT, Event::ShowTimer, A, on}, Transition{HT, Event::HideTimer, HT, none},
                      Transition{A, Event::In, A, none}, Transition{A, Event::Out, AT, none},
                      Transition{A, Event::Show, M, on}, Transition{A, Event::Hide, H, off},
                      Transition{A, Event::ShowTimer, A, none}, Transition{A, Event::HideTimer, A, none},
                      Transition{AT, Event::In, A, on}, Transition{AT, Event::Out, AT, none},
                      Transition{AT, Event::Show, M, on}, Transition{AT, Event::Hide, H, off},
                      Transition{AT, Event::ShowTimer, AT, none}, Transition{AT, Event::HideTimer, H, off}),
    [](const ::testing::TestParamInfo<Transition>& info) {
        std::ostringstream name;
        name << info.param;
        return name.str();
    });

// A pointer move at (x, y) in the window that saw it.
void moveTo(MenubarVisibilityStateMachine& machine, int x, int y)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    machine.mouseMoveEvent(&move);
}

class MenubarMachine : public ::testing::Test
{
protected:
    SettingGuard settings;
};

TEST_F(MenubarMachine, only_y_from_0_to_3_is_in_the_band)
{
    settings.setKey(Receiver::Keys::IsAutoMenubarEnabled, "1");
    MenubarVisibilityStateMachine machine;
    moveTo(machine, 900, 4);
    moveTo(machine, 5, -1);
    EXPECT_EQ(H, machine.getStateName());
    moveTo(machine, -50, 3);
    EXPECT_EQ(HT, machine.getStateName());
    moveTo(machine, 0, 4);
    EXPECT_EQ(H, machine.getStateName());
    moveTo(machine, 12345, 0);
    EXPECT_EQ(HT, machine.getStateName());
}

TEST_F(MenubarMachine, without_the_auto_setting_the_pointer_changes_nothing_but_requests_work)
{
    settings.setKey(Receiver::Keys::IsAutoMenubarEnabled, "0");
    MenubarVisibilityStateMachine machine;
    QSignalSpy shown(&machine, &MenubarVisibilityStateMachine::signalShowMenubar);
    moveTo(machine, 10, 0);
    EXPECT_EQ(H, machine.getStateName());
    EXPECT_EQ(0, shown.count());
    machine.onShowMenubar();
    machine.onHideMenubar();
    EXPECT_EQ(2, shown.count());
    // The setting is read at each move into the band.
    settings.setKey(Receiver::Keys::IsAutoMenubarEnabled, "1");
    moveTo(machine, 10, 0);
    EXPECT_EQ(HT, machine.getStateName());
}

// Moves the pointer about at height y, every 50 ms, until the machine has
// emitted count signals (or 10 s have gone); whether it has.
bool keepMovingAt(MenubarVisibilityStateMachine& machine, int y, const QSignalSpy& shown, int count)
{
    QElapsedTimer clock;
    clock.start();
    for (int x = 10; shown.count() < count && clock.elapsed() < 10000; x = x % 500 + 7) {
        moveTo(machine, x, y);
        QTest::qWait(50);
    }
    return shown.count() >= count;
}

TEST_F(MenubarMachine, resting_in_the_band_shows_after_a_second_and_leaving_hides_after_another)
{
    settings.setKey(Receiver::Keys::IsAutoMenubarEnabled, "1");
    MenubarVisibilityStateMachine machine;
    QSignalSpy shown(&machine, &MenubarVisibilityStateMachine::signalShowMenubar);
    QElapsedTimer clock;
    clock.start();
    // Moves in the band neither restart the show timer nor stop it: with a
    // pointer that never rests, the toolbar still shows.
    ASSERT_TRUE(keepMovingAt(machine, 1, shown, 1)) << "shown while the pointer moves in the band";
    EXPECT_GE(clock.elapsed(), 900) << "shown about a second after the first move, not at once";
    EXPECT_EQ(A, machine.getStateName());
    EXPECT_TRUE(shown.at(0).at(0).toBool());

    // Likewise the moves outside the band and the hide timer.
    clock.restart();
    moveTo(machine, 10, 50);
    EXPECT_EQ(AT, machine.getStateName());
    ASSERT_TRUE(keepMovingAt(machine, 50, shown, 2)) << "hidden while the pointer moves outside the band";
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(H, machine.getStateName());
    EXPECT_FALSE(shown.at(1).at(0).toBool());
    EXPECT_EQ(2, shown.count());
}

TEST_F(MenubarMachine, leaving_the_band_before_the_second_cancels_the_show)
{
    settings.setKey(Receiver::Keys::IsAutoMenubarEnabled, "1");
    MenubarVisibilityStateMachine machine;
    QSignalSpy shown(&machine, &MenubarVisibilityStateMachine::signalShowMenubar);
    moveTo(machine, 10, 0);
    moveTo(machine, 10, 50);
    EXPECT_EQ(H, machine.getStateName());
    ASSERT_EQ(1, shown.count());
    EXPECT_FALSE(shown.at(0).at(0).toBool());
    // Its timer was stopped on the way out: nothing more comes.
    QTest::qWait(MenubarVisibilityStateMachine::thresholdMsecs + 200);
    EXPECT_EQ(1, shown.count());
    EXPECT_EQ(H, machine.getStateName());
}

TEST_F(MenubarMachine, a_machine_going_with_a_running_timer_never_hears_from_it)
{
    settings.setKey(Receiver::Keys::IsAutoMenubarEnabled, "1");
    {
        MenubarVisibilityStateMachine machine;
        moveTo(machine, 10, 0);
        ASSERT_EQ(HT, machine.getStateName());
    }
    // The running timer went with its state: an elapse now would reach a
    // machine that is gone (the sanitizer build reports the use).
    QTest::qWait(MenubarVisibilityStateMachine::thresholdMsecs + 200);
}

TEST(StateFramework, names_and_setting_a_state_by_name)
{
    MenubarVisibilityStateMachine machine;
    EXPECT_EQ(H, machine.getStateName());
    machine.setState(std::string("AutoVisibleState"));
    EXPECT_EQ(H, machine.getStateName()) << "the menubar machine takes no state by name";

    ZyrUtilities::State named("Somewhere");
    EXPECT_EQ("Somewhere", named.getStateName());
    ZyrUtilities::StateMachine generic;
    try {
        generic.setState("Somewhere");
        ADD_FAILURE() << "no exception";
    } catch (const ZyrUtilities::Exception& e) {
        EXPECT_STREQ("Not implemented", e.what());
    }
}

} // namespace
