#pragma once

// The stop of one launcher's session (the client's end): asked for once, from
// any thread; from then on the launcher's pauses end at once and its Connect
// leaves the session on its ordinary way out (rdesktop killed and reaped, the
// receiver session left and the receiver stopped with the last one).
//
// While a Scope lives on a thread, the stop is that thread's: the code the
// launcher runs below it (the receiver's automation client, the wait for a
// turn) pauses and asks through the static forms, which without a Scope
// never see a stop and pause for the whole time.
//
// Threads: Request, Requested and Pause from any thread; a Scope is made and
// destroyed on the thread it marks.

#include <chrono>
#include <condition_variable>
#include <mutex>

class LaunchStop final
{
public:
    LaunchStop() = default;
    LaunchStop(const LaunchStop&) = delete;
    LaunchStop& operator=(const LaunchStop&) = delete;

    void Request();
    bool Requested() const;
    // Lets time pass unless the stop comes first; false when it has come.
    bool Pause(std::chrono::milliseconds time) const;

    class Scope final
    {
    public:
        explicit Scope(LaunchStop& stop);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LaunchStop* m_previous;
    };
    // Requested and Pause of the stop of this thread's innermost Scope.
    static bool RequestedHere();
    static bool PauseHere(std::chrono::milliseconds time);

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_requested;
    bool m_stop = false;
};
