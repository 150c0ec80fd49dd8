// The copy rate's window over time the test moves, also when the machine's
// wall clock is stepped (by hand or by time synchronisation) between two
// frames. This program stands in for the C library's clock calls: while a test
// holds the clocks, every reading of the wall clock (gettimeofday,
// CLOCK_REALTIME) and of the monotonic clock made through the C library, by
// this program and by the libraries it loads, shows what the test set.
// Elsewhere the calls go to the system.

#include "DisplayModel.h"
#include "QtCursorFactory.h"
#include "ReceiverImpl.h"
#include "RecordingImageSession.h"
#include "XvfbGuard.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <memory>

namespace {

struct HeldClocks
{
    std::atomic<bool> held{false};
    std::atomic<long long> wallMicroseconds{0};
    std::atomic<long long> monotonicMicroseconds{0};
};

HeldClocks g_clocks;

} // namespace

extern "C" int clock_gettime(clockid_t id, struct timespec* time) noexcept
{
    if (g_clocks.held && (id == CLOCK_REALTIME || id == CLOCK_MONOTONIC)) {
        const long long us = id == CLOCK_REALTIME ? g_clocks.wallMicroseconds.load()
                                                  : g_clocks.monotonicMicroseconds.load();
        time->tv_sec = static_cast<time_t>(us / 1000000);
        time->tv_nsec = static_cast<long>(us % 1000000 * 1000);
        return 0;
    }
    return static_cast<int>(syscall(SYS_clock_gettime, id, time));
}

extern "C" int gettimeofday(struct timeval* time, void* zone) noexcept
{
    if (g_clocks.held) {
        const long long us = g_clocks.wallMicroseconds.load();
        time->tv_sec = static_cast<time_t>(us / 1000000);
        time->tv_usec = static_cast<suseconds_t>(us % 1000000);
        return 0;
    }
    return static_cast<int>(syscall(SYS_gettimeofday, time, zone));
}

namespace {

// The clocks held for the life of the object, starting at a day in 2024 and
// at a monotonic reading of one hour.
class ClockHold
{
public:
    ClockHold()
    {
        g_clocks.wallMicroseconds = 1718000000LL * 1000000;
        g_clocks.monotonicMicroseconds = 3600LL * 1000000;
        g_clocks.held = true;
    }
    ~ClockHold() { g_clocks.held = false; }
    ClockHold(const ClockHold&) = delete;
    ClockHold& operator=(const ClockHold&) = delete;

    // Time passes: both clocks move on.
    static void pass(int milliseconds)
    {
        g_clocks.wallMicroseconds += milliseconds * 1000LL;
        g_clocks.monotonicMicroseconds += milliseconds * 1000LL;
    }
    // The wall clock alone is set to another time.
    static void stepWallClock(long long seconds) { g_clocks.wallMicroseconds += seconds * 1000000; }
};

// A servant over a 16 x 16 frame buffer, made while the clocks are held.
struct ServantOnHeldClocks
{
    ServantOnHeldClocks() : model(nullptr, nullptr, std::make_unique<Cursors::QtCursorFactory>())
    {
        model.setResolution(16, 16);
        servant = new Receiver::ReceiverImpl(session, model);
    }

    Receiver::DisplayModel model;
    RecordingImageSession session;
    ClockHold hold;
    Receiver::ReceiverImplPtr servant;
};

// Frames 50 ms apart with 10 copies each: the fifth, 250 ms after the window
// opened, closes it with 4 frames counted; a window with no frame counted
// gives 0.
TEST(CopyRate, averages_over_windows_longer_than_200_ms)
{
    REQUIRE_X_DISPLAY();
    ServantOnHeldClocks held;
    const Receiver::ReceiverImplPtr& servant = held.servant;
    EXPECT_EQ(1, servant->getCopyRate());
    for (int frame = 0; frame < 5; ++frame) {
        ClockHold::pass(50);
        for (int i = 0; i < 10; ++i)
            servant->putCopy(0, 0, 1, 1, 1, 1, Ice::emptyCurrent);
        servant->endImageUpdate(1, Ice::emptyCurrent);
        EXPECT_EQ(frame < 4 ? 1 : 10, servant->getCopyRate()) << "after frame " << frame;
    }
    ClockHold::pass(201);
    servant->endImageUpdate(1, Ice::emptyCurrent);
    EXPECT_EQ(0, servant->getCopyRate());
}

class CopyRateClockStep : public ::testing::TestWithParam<long long>
{
};

// Frames 50 ms apart: 40 copies in the first, none in the next three; the
// fifth, 250 ms after the window opened, closes it: 40 copies in 4 frames.
// The wall clock is stepped (by the parameter, in seconds) after the first.
TEST_P(CopyRateClockStep, a_wall_clock_step_leaves_the_window_to_the_time_that_passed)
{
    REQUIRE_X_DISPLAY();
    ServantOnHeldClocks held;
    const Receiver::ReceiverImplPtr& servant = held.servant;
    for (int frame = 0; frame < 5; ++frame) {
        ClockHold::pass(50);
        if (frame == 0)
            for (int i = 0; i < 40; ++i)
                servant->putCopy(0, 0, 1, 1, 1, 1, Ice::emptyCurrent);
        servant->endImageUpdate(1, Ice::emptyCurrent);
        if (frame == 0)
            ClockHold::stepWallClock(GetParam());
        EXPECT_EQ(frame < 4 ? 1 : 10, servant->getCopyRate()) << "after frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, CopyRateClockStep, ::testing::Values(-3600LL, 3600LL),
                         [](const ::testing::TestParamInfo<long long>& info) {
                             return std::string(info.param < 0 ? "back" : "forward") + "_one_hour";
                         });

} // namespace
