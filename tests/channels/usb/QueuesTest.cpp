// The queues between a device's threads and the thread wrapper under them.
#include "CThread.h"
#include "RequestQueue.h"
#include "ResponseQueue.h"
#include "TimerException.h"
#include "UsbTestKit.h"
#include "UsbWire.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace UsbTestKit;

namespace {

// Builds a request in which only the sequence number and the pipe vary, the two things by which
// the tests tell records apart.
std::unique_ptr<UsbProtocolMsg> record(std::uint32_t sequence, std::uint64_t pipe)
{
    const Bytes bytes = bulkRequest(sequence, 3, pipe, true, 8);
    return std::unique_ptr<UsbProtocolMsg>(new UsbProtocolMsg(bytes.data(), bytes.size()));
}

} // namespace

TEST(RequestQueue, takes_the_oldest_request_of_a_pipe_or_of_any)
{
    RequestQueue queue;
    queue.put_task(record(1, 10));
    queue.put_task(record(2, 20));
    queue.put_task(record(3, 20));
    // Record 1 is the oldest, but it belongs to pipe 10. For pipe 20 the oldest is record 2, ahead
    // of record 3.
    EXPECT_EQ(queue.get_task(20)->GetSequenceNum(), 2u) << "older records of other pipes stay";
    EXPECT_EQ(queue.get_task(UsbWire::AnyPipe)->GetSequenceNum(), 1u);
    // get_pending_task is called with the lock held by the caller, unlike get_task, which locks
    // for itself. It returns nothing from an empty queue instead of waiting.
    queue.lock();
    std::unique_ptr<UsbProtocolMsg> left(queue.get_pending_task(UsbWire::AnyPipe));
    EXPECT_FALSE(queue.get_pending_task(UsbWire::AnyPipe)) << "one was left";
    queue.unlock();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->GetSequenceNum(), 3u);
}

TEST(RequestQueue, cancel_removes_the_older_of_two_and_nothing_unknown)
{
    RequestQueue queue;
    queue.put_task(record(5, 10));
    // The same sequence number on another pipe, so that the pipe tells which of the two was
    // cancelled.
    queue.put_task(record(5, 20));
    // The result is the number of records removed: 0 for an unknown number, and 1 even though two
    // records carry the number 5.
    EXPECT_EQ(queue.cancel_task(9), 0);
    EXPECT_EQ(queue.cancel_task(5), 1);
    const std::unique_ptr<UsbProtocolMsg> left = queue.get_task(UsbWire::AnyPipe);
    EXPECT_EQ(left->GetSequenceNum(), 5u);
    // The pipe handle is read straight from the message, at its place inside the URB. A value of
    // 20 means that the record for pipe 10 was the one cancelled.
    EXPECT_EQ(UsbWire::get64(left->GetMsgData() + UsbWire::UrbAt + UsbWire::Urb::PipeHandle), 20u) << "the younger one";
    queue.lock();
    EXPECT_FALSE(queue.get_pending_task(UsbWire::AnyPipe));
    queue.unlock();
}

TEST(RequestQueue, an_empty_queue_times_out_and_stays_usable)
{
    RequestQueue queue;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(queue.get_task(UsbWire::AnyPipe), ZyrUtilities::TimerException);
    // Shows that the queue did wait before it threw. The bound is loose, so that timer rounding
    // does not fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
    queue.put_task(record(1, 10)); // the lock was released by the time-out
    EXPECT_TRUE(queue.get_task(UsbWire::AnyPipe));
}

TEST(ResponseQueue, finds_requests_by_sequence_number)
{
    ResponseQueue queue;
    // The queue owns the record now. The plain pointer that comes back serves to recognise it
    // later.
    UsbProtocolMsg* first = queue.add_entry(record(7, 1));
    queue.add_entry(record(7, 2));
    EXPECT_FALSE(queue.remove_entry(8));
    EXPECT_EQ(queue.remove_entry(7).get(), first);
    // The record was destroyed with the temporary of the line above, so from here on first is an
    // address to compare and must not be followed.
    EXPECT_FALSE(queue.remove_record(first)) << "taken already";
    const std::unique_ptr<UsbProtocolMsg> second = queue.remove_entry(7);
    ASSERT_TRUE(second);
    // Both records were alive at the same time, so their addresses are certain to differ.
    EXPECT_NE(second.get(), first);
    EXPECT_FALSE(queue.remove_entry(7));
}

TEST(CThread, a_thread_that_ran_still_counts_as_started)
{
    struct Once final : public CThread
    {
        // Atomic because it is changed in the started thread and read in this one.
        std::atomic<int> runs{0};
        void run() override { ++runs; }
    } thread;
    EXPECT_FALSE(thread.running());
    thread.start();
    EXPECT_EQ(thread.wait(), 0);
    // running() tells that start() was called, not that run() is still going: it stays true after
    // wait() has returned.
    EXPECT_TRUE(thread.running());
    EXPECT_EQ(thread.runs, 1);
}
