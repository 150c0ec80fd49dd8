#include "ReceiverSessionOrder.h"

#include "CxAssignmentQueue.h"
#include "CxAssignmentQueueObserver.h"

#include <condition_variable>
#include <mutex>

namespace {

// Counts the queue's changes for one waiting launcher and wakes it on each.
class QueueChanges final : public CxAssignmentQueueObserver
{
public:
    void OnAssignmentAdded(const std::string&, int) override { changed(); }
    void OnAssignmentFailed(const std::string&, int) override { changed(); }
    void OnAssignmentStateChanged(const std::string&, int, CxAssignmentState) override { changed(); }
    void OnAssignmentRemoved(const std::string&, int) override { changed(); }

    unsigned long count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }
    // Waits until the count differs from seen, or until deadline; false then.
    bool waitBeyond(unsigned long seen, std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_until(lock, deadline, [&] { return m_count != seen; });
    }

private:
    void changed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_count;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned long m_count = 0;
};

} // namespace

bool ReceiverSessionOrder::WaitForTurn(CxAssignmentQueue& queue, int lumoSessionId, std::chrono::milliseconds limit)
{
    QueueChanges changes;
    queue.AddObserver(&changes);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool turn = false;
    for (;;) {
        // The count before the look: a change after it wakes the wait.
        const unsigned long seen = changes.count();
        turn = !queue.HasEarlierReceiverSessionPending(lumoSessionId);
        if (turn || !changes.waitBeyond(seen, deadline))
            break;
    }
    queue.RemoveObserver(&changes);
    return turn;
}
