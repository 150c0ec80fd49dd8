#pragma once

#include <Ice/Connection.h>
#include <Ice/Dispatcher.h>

#include <cstddef>
#include <memory>

namespace Receiver {

// Runs the receiver's Ice dispatches off Ice's own threads, each connection's
// in the order Ice read them: a lane (a queue and a thread) per connection, and
// one more for calls without a connection. The Ice thread that read a request
// goes back to reading at once, so the sender's next image band is read and
// decrypted while the last one is decoded and drawn, and Ice's threads no longer
// hand the connection to each other after every message.
//
// What a connection's calls could rely on stays: one at a time, in order. A
// lane whose calls keep it waiting no longer stops its connection from being
// read; a sender that sends kMaxWaitingCalls calls past what the lane has run
// is cut off (its connection closed, with an error in the log) instead of
// filling the memory. A lane whose connection has closed ends once it is empty.
//
// A dispatcher made with readerHeap > 0 also gives each Ice thread that reads
// calls that much of its heap ready at its first call (prefaultHeapAhead), so
// that the first frame's bands, which come soon after the logon's first calls,
// are read into memory that costs no page faults.
//
// Threads: Ice's threads call dispatch; each lane runs its calls on its own
// thread. Ownership: the communicator holds the dispatcher (InitializationData);
// the destructor runs what is still queued, then joins the lanes.
class OrderedDispatcher final : public Ice::Dispatcher
{
public:
    // Calls a lane may hold unrun before its connection is closed: far more than
    // the few calls a sender keeps in flight, and few enough that a flooding
    // sender's messages, each up to Ice.MessageSizeMax (2 MB), hold at most
    // 512 MB before it is cut off.
    static constexpr std::size_t kMaxWaitingCalls = 256;

    explicit OrderedDispatcher(std::size_t readerHeap = 0);
    ~OrderedDispatcher() override;
    OrderedDispatcher(const OrderedDispatcher&) = delete;
    OrderedDispatcher& operator=(const OrderedDispatcher&) = delete;

    void dispatch(const Ice::DispatcherCallPtr& call, const Ice::ConnectionPtr& connection) override;

    // Lanes running now (for tests).
    std::size_t laneCount() const;

private:
    class Lanes;
    std::shared_ptr<Lanes> m_lanes;
    std::size_t m_readerHeap;
};

typedef IceUtil::Handle<OrderedDispatcher> OrderedDispatcherPtr;

} // namespace Receiver
