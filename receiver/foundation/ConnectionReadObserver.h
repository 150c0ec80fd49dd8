#pragma once

#include <Ice/Instrumentation.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>

namespace Receiver {

// Ice's observer of one connection that counts the bytes read on it, so that
// the dispatcher learns how large the message it is handed is: Ice reports
// every byte it reads (the header and the body, in as many pieces as the
// reads took) on the thread that reads, and the last piece of a message on
// the thread that then dispatches it, before it calls the dispatcher. The
// bytes that thread last read belong to the connection of the call it
// dispatches; the dispatcher claims them (claim) and so charges each call the
// size of its message. Bytes read and never dispatched (a reply to a
// synchronous call, a heartbeat) go with the connection's next call.
//
// It also marks the connection closing as soon as Ice begins to close it, so
// that a reader waiting for its lane to drain is let go at once.
//
// Everything else it passes on to the communicator's own observer of the
// connection (the byte statistics), which ReadCountingObserver keeps in it.
//
// Threads: Ice calls the observer with the connection's own lock held (one
// call at a time per connection); claim and closing may be called from any
// thread. Ownership: Ice holds it for as long as the connection lives; a
// reading thread holds the last one it read from until it reads from another.
class ConnectionReadObserver final : public Ice::Instrumentation::ConnectionObserver
{
public:
    // closingNotice runs (on the closing thread, with Ice's connection lock
    // held: it must take no lock of Ice's) when the connection begins to close.
    ConnectionReadObserver(const Ice::Instrumentation::ConnectionObserverPtr& inner,
                           std::function<void()> closingNotice);

    // The communicator's own observer of the connection in its new state, and that state.
    void update(const Ice::Instrumentation::ConnectionObserverPtr& inner,
                Ice::Instrumentation::ConnectionState state);
    Ice::Instrumentation::ConnectionObserverPtr inner() const;

    // The bytes read since the last claim; the count starts again at 0.
    std::size_t claim();
    bool closing() const;

    // The observer of the connection the calling thread read from last (null on
    // a thread that never read).
    static IceUtil::Handle<ConnectionReadObserver> lastReadOnThisThread();

    void attach() override;
    void detach() override;
    void failed(const std::string& exceptionName) override;
    void sentBytes(Ice::Int num) override;
    void receivedBytes(Ice::Int num) override;

private:
    const std::function<void()> m_closingNotice;
    mutable std::mutex m_mutex; // guards m_inner
    Ice::Instrumentation::ConnectionObserverPtr m_inner;
    std::atomic<std::size_t> m_unclaimed{0};
    std::atomic<bool> m_closing{false};
};

typedef IceUtil::Handle<ConnectionReadObserver> ConnectionReadObserverPtr;

} // namespace Receiver
