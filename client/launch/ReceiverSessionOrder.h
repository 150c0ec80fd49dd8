#pragma once

// Keeps the receiver's sessions created in the order of their receiver session
// numbers. The assignment queue numbers assignments as they enter it, and the
// receiver numbers its sessions as they are created; every per-session
// setting the client sends (caption, position, resolution, USB) names the
// queue's number. Connection threads take assignments in queue order but
// then race to create their sessions, so a thread that overtook another would
// give its window the other one's settings. Before creating its session a
// launcher waits until every assignment numbered before its own that is
// still Pending (taken, not yet asked to connect) has created its session or
// given up (Done). The numbers done belong to one numbering: when the numbers
// restart (CxSessionIdSingleton::Reset, after every session of a connection
// has ended) the record of the earlier connection's numbers is forgotten, so
// the next connect keeps its order too.
//
// Threads: any; WaitForTurn blocks, so never on the GUI thread. It stays in
// the queue as a CxAssignmentQueue::Waiter and returns at once (no turn) when
// the queue closes at the client's end, or when the stop of the calling
// thread's launcher comes (LaunchStop; the stop then calls Wake).

#include <chrono>

namespace ostrel_dovra_clientlib {
class CxAssignmentQueue;
}

class ReceiverSessionOrder
{
public:
    // How long a launcher waits for an earlier one that never goes on (its
    // thread ended without saying so).
    static constexpr std::chrono::seconds kLimit{60};

    // Returns once no earlier receiver session is still to be created, or
    // after limit (false then; the caller goes on anyway).
    static bool WaitForTurn(ostrel_dovra_clientlib::CxAssignmentQueue& queue, int lumoSessionId,
                            std::chrono::milliseconds limit = kLimit);
    // Every waiting launcher looks again (a launcher's stop has come).
    static void Wake();
    // The session numbered lumoSessionId was created, or never will be; a
    // number of an earlier numbering than the current one is not recorded.
    static void Done(int lumoSessionId);
    static void Done(int lumoSessionId, unsigned long numbering);

    // Marks its number Done, in the numbering the number belongs to, when it
    // goes, on every path.
    class Turn
    {
    public:
        Turn(int lumoSessionId, unsigned long numbering) : m_number(lumoSessionId), m_numbering(numbering) {}
        ~Turn() { Done(m_number, m_numbering); }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        int m_number;
        unsigned long m_numbering;
    };
};
