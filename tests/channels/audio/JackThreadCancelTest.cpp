// Our code on libjack's client thread, which libjack cancels asynchronously when
// the client closes: a report that logs is written whole, and the cancel acts
// after it.

#include "JackThreadCancel.h"
#include "LogCapture.h"
#include "Logger.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include <pthread.h>

namespace {

const char kReport[] = "JackThreadCancel: the server went away";

// Holds the report inside the logger (under its lock) until released.
struct HeldLine
{
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
    bool released = false;
} held;

void holdReport(const char* line)
{
    if (!std::strstr(line, kReport))
        return;
    std::unique_lock<std::mutex> lock(held.mutex);
    held.inside = true;
    held.changed.notify_all();
    held.changed.wait(lock, [] { return held.released; });
}

void report(void*)
{
    ZLOG_ERROR(kReport);
}

// What libjack's client thread does: asynchronous cancellation, our callback,
// then a wait (a cancellation point).
void* callBackLikeJacksThread(void*)
{
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
    ZyrAudio::runHoldingJackThreadCancel(report, nullptr);
    pthread_testcancel();
    return nullptr; // not cancelled
}

TEST(JackThreadCancel, a_thread_cancelled_while_its_report_is_logged_writes_it_whole_then_ends)
{
    TestSupport::LogCapture log;
    g_logger.setLoggerCallback(holdReport);

    pthread_t thread;
    ASSERT_EQ(0, pthread_create(&thread, nullptr, callBackLikeJacksThread, nullptr));
    {
        std::unique_lock<std::mutex> lock(held.mutex);
        held.changed.wait(lock, [] { return held.inside; });
    }
    pthread_cancel(thread); // as jack_client_close does
    {
        std::lock_guard<std::mutex> lock(held.mutex);
        held.released = true;
    }
    held.changed.notify_all();
    void* result = nullptr;
    pthread_join(thread, &result);
    g_logger.setLoggerCallback(nullptr);

    EXPECT_EQ(PTHREAD_CANCELED, result) << "the cancel acts once the report is out";
    EXPECT_TRUE(log.contains(kReport));
    ZLOG_ERROR("JackThreadCancel: after the cancel");
    EXPECT_TRUE(log.contains("JackThreadCancel: after the cancel")) << "the logger is free again";
}

} // namespace
