#include "OrderedDispatcher.h"

#include "BufferReuse.h"
#include "ConnectionReadObserver.h"
#include "Logger.h"
#include "ReadCountingObserver.h"
#include "WideText.h"

#include <Ice/Exception.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <pthread.h>

namespace Receiver {

namespace {

// Calls a runner takes from one lane before the lane waits for its next turn
// behind the other ready lanes.
constexpr std::size_t kTurnCalls = 16;

// Set on a thread while it runs lanes: a call it dispatches never waits there.
thread_local bool t_runsLanes = false;

struct Item
{
    Ice::DispatcherCallPtr call;
    std::size_t bytes;
};

std::thread startStandardThread(std::function<void()> body)
{
    return std::thread(std::move(body));
}

// The connection as a log line names it.
std::string describe(const Ice::ConnectionPtr& connection)
{
    try {
        return connection ? connection->toString() : "calls without a connection";
    } catch (...) {
        return "a connection";
    }
}

void runCall(const Ice::DispatcherCallPtr& call)
{
    try {
        call->run();
    } catch (const std::exception& e) {
        ZLOG_ERROR("OrderedDispatcher: a dispatch failed: " << ZyrUtilities::utf8(e.what()));
    } catch (...) {
        ZLOG_ERROR("OrderedDispatcher: a dispatch failed");
    }
}

// Marks the calling thread as running lanes for as long as it lives.
class RunningLanes final
{
public:
    RunningLanes() : m_before(t_runsLanes) { t_runsLanes = true; }
    ~RunningLanes() { t_runsLanes = m_before; }
    RunningLanes(const RunningLanes&) = delete;
    RunningLanes& operator=(const RunningLanes&) = delete;

private:
    const bool m_before;
};

} // namespace

// The lanes, the threads that run them and the bounds; shared with the
// threads, so that a thread never outlives what it uses.
class OrderedDispatcher::State final : public std::enable_shared_from_this<State>
{
public:
    State(const Limits& limits, ThreadStarter start)
        : m_limits(limits), m_start(start ? std::move(start) : ThreadStarter(&startStandardThread))
    {
        m_threads.reserve(m_limits.threads); // a thread once started is always kept
    }

    // Queues call on its connection's lane; reader (the observer of the
    // connection the calling thread read it from, or null) may make the
    // caller wait for room first. Sets queued once the lane holds the call.
    void add(const Ice::DispatcherCallPtr& call, const Ice::ConnectionPtr& connection,
             std::size_t messageBytes, const ConnectionReadObserverPtr& reader, bool& queued);
    void stop();
    void wakeReaders();
    void setThreadHook(const Ice::ThreadNotificationPtr& hook);
    Figures figures() const;

private:
    struct Lane
    {
        Ice::ConnectionPtr connection; // null: the lane of calls without one
        std::deque<Item> calls;        // read, not yet taken by a runner
        std::size_t bytes = 0;         // of those and of the call running
        bool scheduled = false;        // ready, or being run
        std::uint64_t finished = 0;    // calls run so far
        std::size_t waiting = 0;       // readers waiting for room on it
        bool stuck = false;            // finished no call for a while as its reader waited
        bool stuckLogged = false;
    };
    typedef std::shared_ptr<Lane> LanePtr;

    void waitForRoom(std::unique_lock<std::mutex>& lock, Lane& lane, std::size_t bytes,
                     const ConnectionReadObserverPtr& reader);
    bool roomFor(const Lane& lane, std::size_t bytes) const;
    void schedule(std::unique_lock<std::mutex>& lock, const LanePtr& lane);
    bool startThread(std::unique_lock<std::mutex>& lock);
    void work();
    void runReadyLanes(std::unique_lock<std::mutex>& lock);
    void runTurn(std::unique_lock<std::mutex>& lock, const LanePtr& lane);

    const Limits m_limits;
    const ThreadStarter m_start;
    Ice::ThreadNotificationPtr m_hook;
    mutable std::mutex m_mutex;
    std::condition_variable m_work;    // threads wait for a ready lane
    std::condition_variable m_drained; // readers wait for room
    std::map<const Ice::Connection*, LanePtr> m_lanes;
    std::deque<LanePtr> m_ready;
    std::vector<std::thread> m_threads;
    std::size_t m_running = 0; // threads started and not yet ended
    std::size_t m_idle = 0;    // of them, waiting for a ready lane
    std::size_t m_bytes = 0;
    std::size_t m_peakBytes = 0;
    std::size_t m_waitingReaders = 0;
    std::size_t m_readerWaits = 0;
    std::size_t m_admittedPastBound = 0;
    bool m_stopping = false;
    bool m_startFailed = false;
};

void OrderedDispatcher::State::add(const Ice::DispatcherCallPtr& call,
                                   const Ice::ConnectionPtr& connection, std::size_t messageBytes,
                                   const ConnectionReadObserverPtr& reader, bool& queued)
{
    const std::size_t bytes = messageBytes + kCallBytes;
    std::unique_lock<std::mutex> lock(m_mutex);
    LanePtr& slot = m_lanes[connection.get()];
    if (!slot) {
        slot = std::make_shared<Lane>();
        slot->connection = connection;
    }
    const LanePtr lane = slot;
    if (reader) {
        waitForRoom(lock, *lane, bytes, reader);
        if (lane->bytes >= m_limits.laneBytes)
            ++m_admittedPastBound;
    }
    lane->calls.push_back(Item{call, bytes});
    queued = true;
    lane->bytes += bytes;
    m_bytes += bytes;
    m_peakBytes = std::max(m_peakBytes, m_bytes);
    if (!lane->scheduled)
        schedule(lock, lane);
}

bool OrderedDispatcher::State::roomFor(const Lane& lane, std::size_t bytes) const
{
    if (m_bytes + bytes > m_limits.totalBytes)
        return false;
    return lane.bytes < m_limits.laneBytes ||
           (lane.stuck && lane.bytes + bytes <= m_limits.stuckLaneBytes);
}

void OrderedDispatcher::State::waitForRoom(std::unique_lock<std::mutex>& lock, Lane& lane,
                                           std::size_t bytes,
                                           const ConnectionReadObserverPtr& reader)
{
    const auto letGo = [&] { return roomFor(lane, bytes) || reader->closing() || m_stopping; };
    if (letGo())
        return;
    ++lane.waiting;
    ++m_waitingReaders;
    ++m_readerWaits;
    std::uint64_t seen = lane.finished;
    auto still = std::chrono::steady_clock::now(); // since when the lane has not moved
    bool heldLogged = false;
    while (!letGo()) {
        const auto now = std::chrono::steady_clock::now();
        if (lane.finished != seen) {
            seen = lane.finished;
            still = now;
        } else if (now - still >= m_limits.stuckAfter) {
            if (!lane.stuck) {
                // Its running call may be waiting for what this reader would
                // read next: read on, up to the stuck lane's bound.
                lane.stuck = true;
                if (!lane.stuckLogged) {
                    lane.stuckLogged = true;
                    ZLOG_WARN("OrderedDispatcher::dispatch: no call of "
                              << ZyrUtilities::utf8(describe(lane.connection)) << " has ended for "
                              << m_limits.stuckAfter.count() << " ms; its calls are read on past "
                              << m_limits.laneBytes << " bytes");
                }
                continue;
            }
            if (!heldLogged) {
                heldLogged = true;
                ZLOG_ERROR("OrderedDispatcher::dispatch: "
                           << m_bytes << " bytes of calls wait unrun, " << lane.bytes
                           << " of them on " << ZyrUtilities::utf8(describe(lane.connection))
                           << ", whose calls do not move; its reading waits");
            }
            still = now; // look again after another while
        }
        m_drained.wait_until(lock, still + m_limits.stuckAfter);
    }
    --lane.waiting;
    --m_waitingReaders;
}

void OrderedDispatcher::State::schedule(std::unique_lock<std::mutex>& lock, const LanePtr& lane)
{
    m_ready.push_back(lane);
    lane->scheduled = true;
    if (m_idle > 0)
        m_work.notify_one();
    if (m_ready.size() > m_idle && m_running < m_limits.threads && !m_stopping && startThread(lock))
        return;
    if (m_running == 0)
        runReadyLanes(lock); // no thread to run it: this one does
}

bool OrderedDispatcher::State::startThread(std::unique_lock<std::mutex>& lock)
{
    ++m_running;
    lock.unlock();
    std::thread thread;
    std::string failure = "the thread did not start";
    try {
        const std::shared_ptr<State> self = shared_from_this();
        thread = m_start([self] { self->work(); });
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
    }
    lock.lock();
    if (!thread.joinable()) {
        --m_running;
        if (!m_startFailed) {
            m_startFailed = true;
            ZLOG_ERROR("OrderedDispatcher::dispatch: no further dispatch thread ("
                       << ZyrUtilities::utf8(failure) << "); " << m_running << " run the calls"
                       << (m_running == 0 ? ", or the Ice threads that read them" : ""));
        }
        return false;
    }
    m_startFailed = false;
    if (m_stopping)
        thread.detach(); // stop() has taken the threads to join: this one ends after the queue
    else
        m_threads.push_back(std::move(thread));
    return true;
}

void OrderedDispatcher::State::work()
{
    pthread_setname_np(pthread_self(), "dispatch");
    Ice::ThreadNotificationPtr hook;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        hook = m_hook;
    }
    if (hook) {
        try {
            hook->start();
        } catch (...) {
        }
    }
    {
        const RunningLanes running;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (m_ready.empty()) {
                if (m_stopping)
                    break;
                ++m_idle;
                m_work.wait(lock, [this] { return !m_ready.empty() || m_stopping; });
                --m_idle;
                continue;
            }
            const LanePtr lane = m_ready.front();
            m_ready.pop_front();
            runTurn(lock, lane);
        }
        --m_running;
    }
    if (hook) {
        try {
            hook->stop();
        } catch (...) {
        }
    }
}

void OrderedDispatcher::State::runReadyLanes(std::unique_lock<std::mutex>& lock)
{
    const RunningLanes running;
    while (!m_ready.empty()) {
        const LanePtr lane = m_ready.front();
        m_ready.pop_front();
        runTurn(lock, lane);
    }
}

void OrderedDispatcher::State::runTurn(std::unique_lock<std::mutex>& lock, const LanePtr& lane)
{
    for (std::size_t taken = 0; taken < kTurnCalls && !lane->calls.empty(); ++taken) {
        Item item = std::move(lane->calls.front());
        lane->calls.pop_front();
        lock.unlock();
        runCall(item.call);
        item.call = nullptr; // its message goes now, outside the lock
        lock.lock();
        lane->bytes -= item.bytes;
        m_bytes -= item.bytes;
        ++lane->finished;
        lane->stuck = false;
        if (m_waitingReaders > 0)
            m_drained.notify_all();
    }
    if (!lane->calls.empty()) {
        m_ready.push_back(lane); // its next turn comes after the other ready lanes'
        return;
    }
    lane->scheduled = false;
    if (lane->waiting == 0) {
        const auto entry = m_lanes.find(lane->connection.get());
        if (entry != m_lanes.end() && entry->second == lane)
            m_lanes.erase(entry);
    }
}

void OrderedDispatcher::State::stop()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        threads.swap(m_threads);
    }
    m_work.notify_all();
    m_drained.notify_all();
    for (std::thread& thread : threads) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach(); // a call of this thread let the dispatcher go; it ends after the queue
        else
            thread.join();
    }
}

void OrderedDispatcher::State::wakeReaders()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drained.notify_all();
}

void OrderedDispatcher::State::setThreadHook(const Ice::ThreadNotificationPtr& hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hook = hook;
}

OrderedDispatcher::Figures OrderedDispatcher::State::figures() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Figures figures;
    figures.threads = m_running;
    figures.lanes = m_lanes.size();
    figures.queuedBytes = m_bytes;
    figures.peakQueuedBytes = m_peakBytes;
    figures.waitingReaders = m_waitingReaders;
    figures.readerWaits = m_readerWaits;
    figures.admittedPastBound = m_admittedPastBound;
    return figures;
}

OrderedDispatcher::OrderedDispatcher(std::size_t readerHeap)
    : OrderedDispatcher(readerHeap, Limits())
{}

OrderedDispatcher::OrderedDispatcher(std::size_t readerHeap, const Limits& limits,
                                     ThreadStarter startThread)
    : m_state(std::make_shared<State>(limits, std::move(startThread))), m_readerHeap(readerHeap)
{
}

OrderedDispatcher::~OrderedDispatcher()
{
    m_state->stop();
}

void OrderedDispatcher::install(Ice::InitializationData& data)
{
    data.dispatcher = this;
    const std::weak_ptr<State> state = m_state;
    data.observer = new ReadCountingObserver(
        data.observer,
        [state] {
            if (const std::shared_ptr<State> alive = state.lock())
                alive->wakeReaders();
        },
        [state] {
            // The communicator's connections are finished: its calls have run.
            // Later calls (none are expected) run on their caller's thread.
            if (const std::shared_ptr<State> alive = state.lock())
                alive->stop();
        });
    m_state->setThreadHook(data.threadHook);
}

void OrderedDispatcher::dispatch(const Ice::DispatcherCallPtr& call,
                                 const Ice::ConnectionPtr& connection)
{
    bool queued = false;
    try {
        static thread_local bool heapReady = false;
        if (m_readerHeap > 0 && !heapReady) {
            heapReady = true;
            ZyrUtilities::prefaultHeapAhead(m_readerHeap);
        }
        // The thread that read the call has the size of its message; any other
        // (a callback of Ice's on the caller's thread) neither has it nor waits.
        ConnectionReadObserverPtr reader;
        std::size_t messageBytes = 0;
        if (connection && !t_runsLanes) {
            reader = ConnectionReadObserver::lastReadOnThisThread();
            messageBytes = reader ? reader->claim() : 0;
            if (messageBytes == 0)
                reader = nullptr;
        }
        m_state->add(call, connection, messageBytes, reader, queued);
    } catch (const std::exception& e) {
        ZLOG_ERROR("OrderedDispatcher::dispatch: " << ZyrUtilities::utf8(e.what()));
        if (!queued)
            runCall(call);
    } catch (...) {
        if (!queued)
            runCall(call);
    }
}

OrderedDispatcher::Figures OrderedDispatcher::figures() const
{
    return m_state->figures();
}

} // namespace Receiver
