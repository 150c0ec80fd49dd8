// The sync-pulse clock and thread.

#include "LogCapture.h"
#include "SyncPulseThread.h"
#include "SyncPulseTime.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <limits>
#include <string>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Thresholds of some 24 days that no silence exceeds, and that every silence
// exceeds: the real clock then gives the same answer however long the machine
// takes between two steps.
constexpr int Never = std::numeric_limits<int>::max();
constexpr int Always = std::numeric_limits<int>::min();

struct SilenceCase
{
    const char* name;
    int errorMs;
    int warningMs;
    int first;
    int second;
};

class SyncPulseSilence : public ::testing::TestWithParam<SilenceCase>
{
};

TEST_P(SyncPulseSilence, tolerates_one_late_check_then_reports)
{
    Utilities::SyncPulseTime clock(GetParam().errorMs, GetParam().warningMs);
    clock.sync();
    EXPECT_EQ(clock.status(), GetParam().first);
    EXPECT_EQ(clock.status(), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, SyncPulseSilence,
                         ::testing::Values(SilenceCase{"in_time", Never, Never, 0, 0},
                                           SilenceCase{"past_the_warning", Never, Always, 0, 1},
                                           SilenceCase{"past_both", Always, Always, 0, 2},
                                           SilenceCase{"past_the_error_only", Always, Never, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SyncPulseTime, a_pulse_between_late_checks_clears_the_miss_count)
{
    Utilities::SyncPulseTime clock(Never, Always);
    EXPECT_FALSE(clock.isActive());
    clock.sync();
    EXPECT_TRUE(clock.isActive());
    EXPECT_EQ(clock.status(), 0);
    clock.sync();
    EXPECT_EQ(clock.status(), 0);
    EXPECT_EQ(clock.status(), 1);
    clock.reset();
    EXPECT_FALSE(clock.isActive());
    EXPECT_EQ(clock.status(), 0); // reset cleared the count; the silence stays
    EXPECT_EQ(clock.status(), 1);
}

TEST(SyncPulseTime, is_synched_logs_only_from_the_second_late_check)
{
    TestSupport::LogCapture log;
    Utilities::SyncPulseTime clock(Always, Never);
    EXPECT_TRUE(clock.isSynched());
    EXPECT_FALSE(log.contains("No sync pulse detected"));
    EXPECT_FALSE(clock.isSynched());
    EXPECT_TRUE(log.contains("DEBUG - SyncPulseTime::isSynched() No sync pulse detected."));
    clock.setErrorThreshold(20000);
    EXPECT_EQ(clock.getErrorThreshold(), 20000);
    clock.setErrorThreshold(Never);
    EXPECT_TRUE(clock.isSynched());
}

TEST(SyncPulseTime, checks_and_thresholds_changed_between_them_share_one_miss_count)
{
    Utilities::SyncPulseTime clock(Never, Never);
    EXPECT_EQ(clock.getWarningThreshold(), Never);
    clock.setWarningThreshold(Always);
    EXPECT_EQ(clock.getWarningThreshold(), Always);
    EXPECT_EQ(clock.status(), 0);
    EXPECT_TRUE(clock.isSynched()); // in time for the error threshold: the count starts again
    EXPECT_EQ(clock.status(), 0);
    clock.setErrorThreshold(Always);
    EXPECT_FALSE(clock.isSynched()); // the second late check in a row, whichever asked first
}

// Counts its periods, and tells which thread it runs on.
class CountingPulse final : public Utilities::SyncPulseThread
{
public:
    using SyncPulseThread::SyncPulseThread;
    std::atomic<int> count{0};
    std::atomic<pid_t> thread{0};

    void run() override
    {
        thread = static_cast<pid_t>(::syscall(SYS_gettid));
        SyncPulseThread::run();
    }

protected:
    void sync() override { ++count; }
};

// Whether the thread tid of this process waits in the kernel for a futex: the
// pulse thread does so only in its timed wait, nobody else holding its monitor.
bool waitsForAFutex(pid_t tid)
{
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long call = -1;
    return file >> call && call == SYS_futex;
}

TEST(SyncPulseThread, period_is_at_most_one_second)
{
    EXPECT_EQ(IceUtil::Handle<CountingPulse>(new CountingPulse(5000))->interval(), 1000);
    EXPECT_EQ(IceUtil::Handle<CountingPulse>(new CountingPulse(400))->interval(), 400);
}

TEST(SyncPulseThread, stop_wakes_it_for_one_last_sync_and_it_ends)
{
    IceUtil::Handle<CountingPulse> pulse = new CountingPulse(1000);
    IceUtil::ThreadControl control = pulse->start();
    EXPECT_TRUE(pulse->isAlive());
    // The stop must come while the thread waits out its first period.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return pulse->thread != 0 && waitsForAFutex(pulse->thread); },
                               std::chrono::seconds(60)));
    const int synced = pulse->count; // none, unless the machine stalled a whole period
    const auto before = std::chrono::steady_clock::now();
    pulse->stop();
    control.join();
    // Without the wake-up the thread would sleep out the rest of its period.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(900));
    EXPECT_EQ(pulse->count, synced + 1);
    EXPECT_FALSE(pulse->isAlive());
}

} // namespace
