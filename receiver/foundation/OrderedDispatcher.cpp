#include "OrderedDispatcher.h"

#include "BufferReuse.h"
#include "Logger.h"
#include "WideText.h"

#include <Ice/LocalException.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace Receiver {

namespace {

// How long a lane with nothing to run keeps its thread.
constexpr std::chrono::seconds kIdleLane{2};

} // namespace

// The lanes and their threads; shared with the threads, so that a lane thread
// never outlives what it uses.
class OrderedDispatcher::Lanes final : public std::enable_shared_from_this<Lanes>
{
public:
    void add(const Ice::DispatcherCallPtr& call, const Ice::ConnectionPtr& connection);
    void stop();
    std::size_t count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lanes.size();
    }

private:
    struct Lane
    {
        Ice::ConnectionPtr connection; // null: the lane of calls without one
        std::deque<Ice::DispatcherCallPtr> calls;
        std::condition_variable wake;
        bool sleeping = false;
        bool cutOff = false;
        std::thread thread;
    };
    typedef std::shared_ptr<Lane> LanePtr;

    void run(const LanePtr& lane);
    void joinEnded(std::unique_lock<std::mutex>& lock);

    mutable std::mutex m_mutex;
    std::map<const Ice::Connection*, LanePtr> m_lanes;
    std::vector<std::thread> m_ended; // threads of lanes that went idle, to join
    bool m_stopping = false;
};

void OrderedDispatcher::Lanes::add(const Ice::DispatcherCallPtr& call,
                                   const Ice::ConnectionPtr& connection)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_stopping) {
        // The communicator is gone and its calls are ending: run it here.
        lock.unlock();
        call->run();
        return;
    }
    joinEnded(lock);
    LanePtr& slot = m_lanes[connection.get()];
    if (!slot) {
        slot = std::make_shared<Lane>();
        slot->connection = connection;
        slot->thread = std::thread(&Lanes::run, shared_from_this(), slot);
    }
    const LanePtr lane = slot;
    const bool flooding = connection && !lane->cutOff && lane->calls.size() >= kMaxWaitingCalls;
    if (flooding)
        lane->cutOff = true;
    lane->calls.push_back(call);
    if (lane->sleeping)
        lane->wake.notify_one();
    lock.unlock();
    if (flooding) {
        // Every call read is still run (Ice waits for them), but no more are read.
        ZLOG_ERROR("OrderedDispatcher::dispatch: " << kMaxWaitingCalls
                                                   << " calls wait unrun on the connection "
                                                   << ZyrUtilities::utf8(connection->toString())
                                                   << "; its sender is cut off");
        try {
            connection->close(Ice::ConnectionCloseForcefully);
        } catch (const Ice::Exception& e) {
            ZLOG_ERROR("OrderedDispatcher::dispatch: closing the connection failed: " << ZyrUtilities::utf8(e.what()));
        }
    }
}

void OrderedDispatcher::Lanes::run(const LanePtr& lane)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (lane->calls.empty()) {
            if (m_stopping)
                return;
            lane->sleeping = true;
            const bool woken = lane->wake.wait_for(lock, kIdleLane, [&] {
                return !lane->calls.empty() || m_stopping;
            });
            lane->sleeping = false;
            if (!woken) {
                // Idle: the lane goes; a later call of its connection makes a new one.
                const auto at = m_lanes.find(lane->connection.get());
                if (at != m_lanes.end() && at->second == lane)
                    m_lanes.erase(at);
                m_ended.push_back(std::move(lane->thread));
                return;
            }
            continue;
        }
        std::deque<Ice::DispatcherCallPtr> batch;
        batch.swap(lane->calls);
        lock.unlock();
        for (Ice::DispatcherCallPtr& call : batch) {
            try {
                call->run();
            } catch (const std::exception& e) {
                ZLOG_ERROR("OrderedDispatcher: a dispatch failed: " << ZyrUtilities::utf8(e.what()));
            } catch (...) {
                ZLOG_ERROR("OrderedDispatcher: a dispatch failed");
            }
            call = nullptr; // its buffers go now, not after the whole batch
        }
        batch.clear();
        lock.lock();
    }
}

void OrderedDispatcher::Lanes::joinEnded(std::unique_lock<std::mutex>& lock)
{
    if (m_ended.empty())
        return;
    std::vector<std::thread> ended;
    ended.swap(m_ended);
    lock.unlock();
    for (std::thread& thread : ended)
        thread.join();
    lock.lock();
}

void OrderedDispatcher::Lanes::stop()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        for (auto& entry : m_lanes) {
            entry.second->wake.notify_one();
            threads.push_back(std::move(entry.second->thread));
        }
        m_lanes.clear();
        for (std::thread& thread : m_ended)
            threads.push_back(std::move(thread));
        m_ended.clear();
    }
    for (std::thread& thread : threads) {
        if (!thread.joinable())
            continue;
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach(); // the last call of a lane let the dispatcher go
        else
            thread.join();
    }
}

OrderedDispatcher::OrderedDispatcher(std::size_t readerHeap)
    : m_lanes(std::make_shared<Lanes>()), m_readerHeap(readerHeap)
{
}

OrderedDispatcher::~OrderedDispatcher()
{
    m_lanes->stop();
}

void OrderedDispatcher::dispatch(const Ice::DispatcherCallPtr& call,
                                 const Ice::ConnectionPtr& connection)
{
    static thread_local bool heapReady = false;
    if (m_readerHeap > 0 && !heapReady) {
        heapReady = true;
        ZyrUtilities::prefaultHeapAhead(m_readerHeap);
    }
    m_lanes->add(call, connection);
}

std::size_t OrderedDispatcher::laneCount() const
{
    return m_lanes->count();
}

} // namespace Receiver
