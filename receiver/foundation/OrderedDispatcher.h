#pragma once

#include <Ice/Connection.h>
#include <Ice/Dispatcher.h>
#include <Ice/Initialize.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

namespace Receiver {

// Runs the receiver's Ice dispatches off Ice's own threads, each connection's
// calls one at a time in the order Ice read them, and slows a connection that
// sends faster than its calls run instead of holding all it sends.
//
// Order: each connection has a lane (a queue of its calls), and calls without
// a connection share one more. A lane is run by one of a few threads of the
// dispatcher's at a time (Limits::threads, started as lanes need them and kept
// until the dispatcher goes), so many connections never make many threads. The
// Ice thread that read a call goes back to reading at once while the lane runs
// it: the sender's next image band is read and decrypted while the last one is
// decoded and drawn.
//
// Bounds: every call counts the size of its message (ConnectionReadObserver;
// install() puts the counting in place) from when it is read until it has
// run. When a connection's calls read and not yet run reach Limits::laneBytes,
// or all connections' together would pass Limits::totalBytes, the Ice thread
// that read the call waits in dispatch until its lane has drained below the
// bound: with Ice.ThreadPool.*.Serialize=1 that connection is not read
// meanwhile, so TCP slows its sender; other connections go on being read and
// run. Nobody is cut off and no call is dropped. The wait never applies to a
// call that no Ice thread read (collocated calls, Ice's own callbacks on the
// caller's thread) nor on the dispatcher's own threads.
//
// Why it cannot hang: a lane's running call might wait for something that
// only the waiting reader can bring (the reply to a two-way call on the same
// connection). A reader whose lane has finished no call for Limits::stuckAfter
// is let on, with a log line, as long as its lane holds less than
// Limits::stuckLaneBytes (the lane is then read on at once until one of its
// calls ends); a reader of a connection that Ice begins to close is let on at
// once. No reader takes the total past its bound: should lanes that never move
// hold all of it, readers wait for them (with a log line); the receiver's own
// two-way calls carry invocation time-outs, so such a lane moves again when
// they expire. A lane that waits for a free thread (every one running a call
// that does not end) counts as not moving too, so its reader goes on.
//
// Failures: dispatch never throws. When no thread can be started and the
// dispatcher has none running, the Ice thread runs the waiting lanes itself,
// in order; when it has some, they serve the lane.
//
// A dispatcher made with readerHeap > 0 also gives each Ice thread that reads
// calls that much of its heap ready at its first call (prefaultHeapAhead), so
// that the first frame's bands, which come soon after the logon's first calls,
// are read into memory that costs no page faults.
//
// Threads: Ice's threads call dispatch; the dispatcher's threads run the
// calls. They end as the communicator is destroyed, once its connections are
// finished (install: Ice takes back its observer updater then), so that what
// they hold of OpenSSL's per-thread state goes before the process's exit
// cleans OpenSSL up; a call dispatched after that runs on its caller's thread.
// Ownership: the communicator holds the dispatcher (InitializationData); the
// destructor also lets its threads run what is still queued and joins them (a
// thread whose call let the dispatcher go ends on its own right after).
class OrderedDispatcher final : public Ice::Dispatcher
{
public:
    struct Limits
    {
        // Threads that run the lanes, at most.
        std::size_t threads = 4;
        // A connection's calls read and not yet run (the one running included)
        // at which its reader waits: some four full-screen frames.
        std::size_t laneBytes = 32u << 20;
        // All connections' together, never passed.
        std::size_t totalBytes = 256u << 20;
        // A lane that finishes no call for this long while its reader waits is
        // taken as stuck, and its reader goes on up to stuckLaneBytes.
        std::chrono::milliseconds stuckAfter{500};
        std::size_t stuckLaneBytes = 64u << 20;
    };

    // Starts a thread running body; the seam through which tests make a start
    // fail. A failure throws (std::system_error) or returns a thread that is
    // not joinable.
    typedef std::function<std::thread(std::function<void()> body)> ThreadStarter;

    // What a call of no message counts (and every call counts on top of its
    // message): the call and its place in the lane.
    static constexpr std::size_t kCallBytes = 256;

    explicit OrderedDispatcher(std::size_t readerHeap = 0);
    OrderedDispatcher(std::size_t readerHeap, const Limits& limits,
                      ThreadStarter startThread = ThreadStarter());
    ~OrderedDispatcher() override;
    OrderedDispatcher(const OrderedDispatcher&) = delete;
    OrderedDispatcher& operator=(const OrderedDispatcher&) = delete;

    // Makes this data's dispatcher: puts the counting of message sizes in front
    // of data.observer and has the dispatcher's threads announce themselves to
    // data.threadHook. Before Ice::initialize, on its thread.
    void install(Ice::InitializationData& data);

    void dispatch(const Ice::DispatcherCallPtr& call, const Ice::ConnectionPtr& connection) override;

    // A snapshot, for tests and benchmarks.
    struct Figures
    {
        std::size_t threads = 0;     // running now
        std::size_t lanes = 0;       // with calls queued or running
        std::size_t queuedBytes = 0; // of calls read and not yet run
        std::size_t peakQueuedBytes = 0;
        std::size_t waitingReaders = 0;    // Ice threads waiting in dispatch now
        std::size_t readerWaits = 0;       // times a reader has waited
        std::size_t admittedPastBound = 0; // calls read while their lane was at its bound
    };
    Figures figures() const;

private:
    class State;
    std::shared_ptr<State> m_state;
    std::size_t m_readerHeap;
};

typedef IceUtil::Handle<OrderedDispatcher> OrderedDispatcherPtr;

} // namespace Receiver
