#pragma once

namespace ostrel_dovra_clientlib {

// Numbers the connections: the session id that identifies an assignment in the
// assignment queue, and the receiver session number under which its session
// runs in the receiver. All static; no instance is ever used.
//
// Threads: any; every operation holds the class's own mutex, which exists
// from static initialisation on and is never released.
class CxSessionIdSingleton final
{
public:
    CxSessionIdSingleton() = delete;

    // The next session id, then counts on; 0 first after start or Reset. The
    // second form also gives the numbering the id belongs to.
    static int GetNextSessionId();
    static int GetNextSessionId(unsigned long& numbering);
    // The next receiver session number, counted apart from the session ids;
    // the second form also gives the numbering the number belongs to.
    static int GetNextReceiverSessionNumber();
    static int GetNextReceiverSessionNumber(unsigned long& numbering);
    // Both counters back to 0 (the connection manager, when every assignment
    // of a connection has ended).
    static void Reset();
    // Which numbering the numbers handed out now belong to: it counts the
    // Resets, so a number of an earlier connection is told from the same
    // number given again.
    static unsigned long Numbering();
};

} // namespace ostrel_dovra_clientlib
