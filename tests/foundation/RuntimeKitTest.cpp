/*
 * Covers small runtime helpers: exceptions and their stream output, a mutex with a timed wait, a
 * singleton and text conversion. The tests are independent of one another. Those on the mutex rest
 * on one rule: a TimedSleep() that times out throws with the mutex already released, while one
 * that is woken returns with it held.
 */
#include "CAutoLock.h"
#include "CWaitMutex.h"
#include "QtString.h"
#include "Singleton.h"
#include "SysException.h"
#include "TimerException.h"

#include <Ice/LocalException.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

using namespace ZyrUtilities;

TEST(Exception, default_message_names_the_class)
{
    EXPECT_STREQ(Exception().what(), "ZyrUtilities::Exception");
    std::wostringstream out;
    out << Exception("boom");
    EXPECT_EQ(out.str(), L"boom");
}

TEST(SysException, describes_message_colon_and_system_text_but_what_is_message_alone)
{
    const SysException e("open failed", ENOENT);
    EXPECT_STREQ(e.what(), "open failed");
    EXPECT_EQ(e.getErr(), ENOENT);

    std::ostringstream narrow;
    narrow << e;
    EXPECT_EQ(narrow.str(), std::string("open failed: ") + std::strerror(ENOENT));

    std::wostringstream wide;
    wide << e;
    EXPECT_EQ(wide.str().size(), narrow.str().size());

    const SysException copy = e;
    EXPECT_EQ(copy.getErr(), ENOENT);
    EXPECT_STREQ(copy.what(), "open failed");
}

TEST(CWaitMutex, timed_sleep_times_out_and_releases_the_mutex)
{
    CWaitMutex mutex;
    mutex.lock();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(mutex.TimedSleep(50), TimerException);
    // 5 ms less than requested, so that rounding or a different clock in the wait does not fail
    // the check.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));

    // Released: another thread can take it.
    std::thread other([&] {
        mutex.lock();
        mutex.unlock();
    });
    // Were the mutex still held, the other thread would block and this join would never return.
    other.join();
}

TEST(CWaitMutex, timed_sleep_zero_throws_at_once)
{
    CWaitMutex mutex;
    mutex.lock();
    try {
        // No unlock follows, since the throw has already released the mutex.
        mutex.TimedSleep(0);
        FAIL() << "no throw";
    } catch (const TimerException& e) {
        EXPECT_STREQ(e.what(),
                     "CWaitMutex::TimedSleep: pthread_cond_timedwait failed with error ETIMEDOUT.");
    }
}

TEST(CWaitMutex, wakeup_releases_a_timed_sleeper)
{
    CWaitMutex mutex;
    bool ready = false;
    std::atomic<bool> woken{false};
    std::thread sleeper([&] {
        mutex.lock();
        // ready is guarded by the mutex and tested before the first sleep, so a wakeup sent too
        // early is not lost. The loop also covers a wakeup without cause.
        while (!ready) {
            try {
                mutex.TimedSleep(5000);
            } catch (const TimerException&) {
                mutex.lock(); // released by the timed-out sleep
            }
        }
        woken = true;
        mutex.unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
        CAutoLock guard(mutex);
        ready = true;
        mutex.wakeup();
    }
    sleeper.join();
    EXPECT_TRUE(woken);
}

namespace {
struct Counted
{
    static std::atomic<int> built;
    Counted()
    {
        ++built;
        // Keeps the constructor busy long enough for the eight first calls to overlap; an
        // unguarded Instance() would then build several objects.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    virtual ~Counted() = default;
    int value = 7;
};
std::atomic<int> Counted::built{0};
} // namespace

TEST(Singleton, concurrent_first_calls_build_one_object)
{
    Counted::built = 0;
    std::vector<std::thread> threads;
    std::vector<Counted*> seen(8);
    // Each thread writes its own element of seen, so no lock is needed. i is captured by value
    // because it changes while the threads start.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { seen[i] = Singleton<Counted>::Instance(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(Counted::built, 1);
    for (Counted* p : seen)
        EXPECT_EQ(p, seen[0]);

    // 99 marks the old object. Reading 7 after destroy() proves that a new one was built, which
    // brings the count to 2.
    Singleton<Counted>::Instance()->value = 99;
    Singleton<Counted>::destroy();
    Singleton<Counted>::destroy(); // twice is harmless
    EXPECT_EQ(Singleton<Counted>::Instance()->value, 7);
    EXPECT_EQ(Counted::built, 2);
    Singleton<Counted>::destroy();
}

TEST(QtString, utf8_conversion_stops_at_embedded_nul)
{
    QString text = QString::fromUtf8("gr\xc3\xbc\xc3\x9f");
    // Added as a QChar because a C string literal would end at the nul and never carry it into the
    // text.
    text += QChar(0);
    text += "tail";
    EXPECT_EQ(QtString::convertToUtf8StdString(text), "gr\xc3\xbc\xc3\x9f");
}

TEST(QtString, ice_exception_is_written_with_file_and_line_when_known)
{
    std::wostringstream withPlace;
    withPlace << Ice::ConnectionRefusedException("Source.cpp", 12);
    EXPECT_EQ(withPlace.str(), L"Source.cpp:12: Ice::ConnectionRefusedException");

    std::wostringstream noLine;
    noLine << Ice::ConnectionRefusedException("Source.cpp", 0);
    EXPECT_EQ(noLine.str(), L"Ice::ConnectionRefusedException");

    std::wostringstream noFile;
    noFile << Ice::ConnectionRefusedException(nullptr, 0);
    EXPECT_EQ(noFile.str(), L"Ice::ConnectionRefusedException");
}
