#pragma once

// Calls that another thread can end together: the running calls of one
// gateway, or the calls one request worker makes. A call belongs to its
// groups for as long as it runs (Member). Abort ends every call of the group
// at once (SoapCall::Abort), and every call that joins later as it joins.
//
// Threads: any. A call leaves its groups before it is destroyed, so Abort,
// which holds the group's lock, never meets a call that is going away.

#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <vector>

class SoapCall;

class SoapCallGroup final
{
public:
    SoapCallGroup() = default;
    SoapCallGroup(const SoapCallGroup&) = delete;
    SoapCallGroup& operator=(const SoapCallGroup&) = delete;

    void Abort();
    bool Aborted() const;
    // Waits until no call belongs to the group, at most limit; true when none does.
    bool WaitUntilEmpty(std::chrono::milliseconds limit);

    // A call's membership of its groups (null entries are skipped), from
    // construction to destruction.
    class Member final
    {
    public:
        Member(SoapCall& call, std::initializer_list<SoapCallGroup*> groups);
        ~Member();
        Member(const Member&) = delete;
        Member& operator=(const Member&) = delete;

    private:
        SoapCall& m_call;
        std::vector<SoapCallGroup*> m_groups;
    };

    // While it lives, the gateway calls this thread makes belong to group as
    // well as to their gateway's group. Made and destroyed on that thread.
    class Scope final
    {
    public:
        explicit Scope(SoapCallGroup& group);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SoapCallGroup* m_previous;
    };
    // The group of the innermost Scope on this thread; null without one.
    static SoapCallGroup* OfThisThread();

private:
    void Join(SoapCall& call);
    void Leave(SoapCall& call);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<SoapCall*> m_calls;
    bool m_aborted = false;
};
