#include "ReceiverSessionOrder.h"

#include "CxAssignmentQueue.h"
#include "CxAssignmentQueueObserver.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>

namespace {

// The numbers whose sessions are done, and a count of every change a waiting
// launcher must look again after (a number done, a change in the queue).
struct Record
{
    std::mutex mutex;
    std::condition_variable changed;
    std::set<int> done;
    unsigned long changes = 0;

    void change()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++changes;
        changed.notify_all();
    }
};

Record& record()
{
    static Record instance;
    return instance;
}

// Tells the record of every change in the queue while a launcher waits.
class QueueChanges final : public CxAssignmentQueueObserver
{
public:
    void OnAssignmentAdded(const std::string&, int) override { record().change(); }
    void OnAssignmentFailed(const std::string&, int) override { record().change(); }
    void OnAssignmentStateChanged(const std::string&, int, CxAssignmentState) override { record().change(); }
    void OnAssignmentRemoved(const std::string&, int) override { record().change(); }
};

} // namespace

bool ReceiverSessionOrder::WaitForTurn(CxAssignmentQueue& queue, int lumoSessionId, std::chrono::milliseconds limit)
{
    QueueChanges changes;
    queue.AddObserver(&changes);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    Record& r = record();
    bool turn = false;
    for (;;) {
        unsigned long seen = 0;
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            seen = r.changes;
        }
        // The queue is asked without the record's lock (its observer takes it).
        const std::vector<int> earlier = queue.GetPendingReceiverSessionsBefore(lumoSessionId);
        std::unique_lock<std::mutex> lock(r.mutex);
        turn = std::all_of(earlier.begin(), earlier.end(), [&](int n) { return r.done.count(n) != 0; });
        if (turn || !r.changed.wait_until(lock, deadline, [&] { return r.changes != seen; }))
            break;
    }
    queue.RemoveObserver(&changes);
    return turn;
}

void ReceiverSessionOrder::Done(int lumoSessionId)
{
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.done.insert(lumoSessionId);
    ++r.changes;
    r.changed.notify_all();
}
