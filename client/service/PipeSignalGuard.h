#pragma once

// While it lives, a write to a connection the peer has closed cannot end the
// process with SIGPIPE: the signal is blocked on the calling thread and one it
// raised is taken away again before the thread's mask is restored. (The TLS
// layer writes to the socket without MSG_NOSIGNAL.)
//
// Thread: made and destroyed on one thread; it changes only that thread's
// signal mask.

class PipeSignalGuard final
{
public:
    PipeSignalGuard();
    ~PipeSignalGuard();
    PipeSignalGuard(const PipeSignalGuard&) = delete;
    PipeSignalGuard& operator=(const PipeSignalGuard&) = delete;

private:
    bool m_wasPending;
    bool m_wasBlocked;
};
