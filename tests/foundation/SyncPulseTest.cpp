// The sync-pulse clock and thread.

#include "LogCapture.h"
#include "SyncPulseThread.h"
#include "SyncPulseTime.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A clock whose current time the test sets.
class ManualClock final : public Utilities::SyncPulseTime
{
public:
    ManualClock() : SyncPulseTime(10000, 5000) { m_now = IceUtil::Time::now(IceUtil::Time::Realtime); }
    void advance(int ms) { m_now += IceUtil::Time::milliSeconds(ms); }

protected:
    IceUtil::Time now() const override { return m_now; }

private:
    IceUtil::Time m_now;
};

struct SilenceCase
{
    int silentMs;
    int first;
    int second;
};

class SyncPulseSilence : public ::testing::TestWithParam<SilenceCase>
{
};

TEST_P(SyncPulseSilence, tolerates_one_late_check_then_reports)
{
    ManualClock clock;
    clock.sync();
    clock.advance(GetParam().silentMs);
    EXPECT_EQ(clock.status(), GetParam().first);
    EXPECT_EQ(clock.status(), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, SyncPulseSilence,
                         ::testing::Values(SilenceCase{1000, 0, 0}, SilenceCase{6000, 0, 1},
                                           SilenceCase{11000, 0, 2}));

TEST(SyncPulseTime, a_pulse_between_late_checks_clears_the_miss_count)
{
    ManualClock clock;
    clock.sync();
    EXPECT_TRUE(clock.isActive());
    clock.advance(6000);
    EXPECT_EQ(clock.status(), 0);
    clock.sync();
    clock.advance(6000);
    EXPECT_EQ(clock.status(), 0);
    EXPECT_EQ(clock.status(), 1);
    clock.reset();
    EXPECT_FALSE(clock.isActive());
    EXPECT_EQ(clock.status(), 0); // reset cleared the count; the silence stays
}

TEST(SyncPulseTime, is_synched_logs_only_from_the_second_late_check)
{
    TestSupport::LogCapture log;
    ManualClock clock;
    clock.advance(11000);
    EXPECT_TRUE(clock.isSynched());
    EXPECT_FALSE(log.contains("No sync pulse detected"));
    EXPECT_FALSE(clock.isSynched());
    EXPECT_TRUE(log.contains("DEBUG - SyncPulseTime::isSynched() No sync pulse detected."));
    clock.setErrorThreshold(20000);
    EXPECT_EQ(clock.getErrorThreshold(), 20000);
    EXPECT_TRUE(clock.isSynched());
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
