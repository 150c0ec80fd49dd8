#include "ReceiverSessionOrder.h"

#include "CxAssignmentQueue.h"
#include "CxAssignmentQueueObserver.h"
#include "CxSessionIdSingleton.h"
#include "DebugLog.h"
#include "LaunchStop.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>

using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxAssignmentQueueObserver;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxSessionIdSingleton;

namespace {

// The numbers whose sessions are done, of the numbering they belong to (a
// new one after every Reset of the numbers), and a count of every change a
// waiting launcher must look again after (a number done, a change in the
// queue, the queue closing).
struct Record
{
    std::mutex mutex;
    std::condition_variable changed;
    unsigned long numbering = 0;
    std::set<int> done;
    unsigned long changes = 0;

    void change()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++changes;
        changed.notify_all();
    }
    // The numbers done in the current numbering (lock held): those of an
    // earlier connection are forgotten once the numbers restart.
    std::set<int>& doneNow()
    {
        const unsigned long now = CxSessionIdSingleton::Numbering();
        if (now != numbering) {
            numbering = now;
            done.clear();
        }
        return done;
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
    void OnQueueClosing() override { record().change(); }
};

} // namespace

bool ReceiverSessionOrder::WaitForTurn(CxAssignmentQueue& queue, int lumoSessionId, std::chrono::milliseconds limit)
{
    const CxAssignmentQueue::Waiter stay(queue);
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
        if (stay.Closing() || LaunchStop::RequestedHere())
            break; // the client is ending: no turn to wait for
        // The queue is asked without the record's lock (its observer takes it).
        const std::vector<int> earlier = queue.GetPendingReceiverSessionsBefore(lumoSessionId);
        std::unique_lock<std::mutex> lock(r.mutex);
        const std::set<int>& done = r.doneNow();
        turn =
            std::all_of(earlier.begin(), earlier.end(), [&](int n) { return done.count(n) != 0; });
        if (turn)
            break;
        CxDebugLog("ReceiverSessionOrder::WaitForTurn( ) -- session %d waits for an earlier one\n",
                   lumoSessionId);
        if (!r.changed.wait_until(lock, deadline, [&] { return r.changes != seen; }))
            break;
    }
    queue.RemoveObserver(&changes);
    return turn;
}

void ReceiverSessionOrder::Wake()
{
    record().change();
}

void ReceiverSessionOrder::Done(int lumoSessionId)
{
    Done(lumoSessionId, CxSessionIdSingleton::Numbering());
}

void ReceiverSessionOrder::Done(int lumoSessionId, unsigned long numbering)
{
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (numbering == CxSessionIdSingleton::Numbering())
        r.doneNow().insert(lumoSessionId);
    ++r.changes;
    r.changed.notify_all();
}
