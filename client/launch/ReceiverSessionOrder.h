#pragma once

// Keeps the receiver's sessions created in the order of their receiver session
// numbers. The assignment queue numbers assignments as they enter it, and the
// receiver numbers its sessions as they are created; every per-session
// setting the client sends (caption, position, resolution, USB) names the
// queue's number. Connection threads take assignments in queue order but
// then race to create their sessions, so a thread that overtook another would
// give its window the other one's settings. Before creating its session a
// launcher waits until no assignment numbered before its own is still
// Pending (taken, its session not yet asked to connect).
//
// Threads: WaitForTurn on a connection thread (never the GUI thread); the
// queue's observer calls come on any thread.

#include <chrono>

class CxAssignmentQueue;

class ReceiverSessionOrder
{
public:
    // How long a launcher waits for an earlier one that never goes on (its
    // thread ended, or it failed without telling the queue).
    static constexpr std::chrono::seconds kLimit{60};

    // Returns once no earlier receiver session is pending in queue, or after
    // limit (false then; the caller goes on anyway).
    static bool WaitForTurn(CxAssignmentQueue& queue, int lumoSessionId,
                            std::chrono::milliseconds limit = kLimit);
};
