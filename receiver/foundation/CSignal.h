#pragma once

#include "CAutoLock.h"
#include "CMutex.h"

#include <algorithm>
#include <list>
#include <thread>

namespace ZyrUtils {

template <class... Args>
class CSignal;

// Base of every slot: remembers the signals it is connected to, so that a slot
// destroyed first leaves no dangling entry in them.
//
// Lock order: a slot's lock, then a signal's (connecting and leaving). Only a
// signal that detaches its slots goes the other way, and it never waits for a
// slot's lock while it holds its own (see CSignal::detachFirstSlot).
template <class... Args>
class CSlotBase
{
public:
    CSlotBase() = default;
    CSlotBase(const CSlotBase&) = delete;
    CSlotBase& operator=(const CSlotBase&) = delete;

    // Waits for a fire() in progress on each of its signals, then leaves them.
    virtual ~CSlotBase() { leaveAll(); }

    virtual void operator()(Args... args) = 0;

    // Leaves every signal; the slot may be connected again afterwards.
    void disconnectAll() { leaveAll(); }

private:
    // The slot's lock is held throughout: a signal in its list cannot finish
    // its destructor meanwhile, since that must take this lock to leave.
    void leaveAll()
    {
        CAutoLock guard(m_mutex);
        for (CSignal<Args...>* signal : m_signals)
            signal->removeSlot(*this);
        m_signals.clear();
    }

    friend class CSignal<Args...>;

    // Callers hold m_mutex.
    void addSignal(CSignal<Args...>* signal)
    {
        if (std::find(m_signals.begin(), m_signals.end(), signal) == m_signals.end())
            m_signals.push_back(signal);
    }

    // Callers hold m_mutex.
    void forgetSignal(CSignal<Args...>* signal)
    {
        auto it = std::find(m_signals.begin(), m_signals.end(), signal);
        if (it != m_signals.end())
            m_signals.erase(it);
    }

    CMutex m_mutex;
    std::list<CSignal<Args...>*> m_signals;
};

// A typed list of slots under its own mutex. fire() calls every slot on the
// raising thread, in connection order, with the signal's lock held: a slot must
// not connect to, disconnect from, raise or destroy the signal calling it.
// A signal must not be destroyed while another thread fires it; its slots may
// go on other threads meanwhile.
template <class... Args>
class CSignal
{
public:
    CSignal() = default;
    CSignal(const CSignal&) = delete;
    CSignal& operator=(const CSignal&) = delete;

    virtual ~CSignal() { detachAll(); }

    void fire(Args... args)
    {
        CAutoLock guard(m_mutex);
        for (CSlotBase<Args...>* slot : m_slots)
            (*slot)(args...);
    }

    void removeSlot(CSlotBase<Args...>& slot)
    {
        CAutoLock guard(m_mutex);
        auto it = std::find(m_slots.begin(), m_slots.end(), &slot);
        if (it != m_slots.end())
            m_slots.erase(it);
    }

    // Appends slot unless it is connected already. The slot's lock, then the
    // signal's: the order in which a slot leaves its signals.
    void connect(CSlotBase<Args...>& slot)
    {
        CAutoLock slotGuard(slot.m_mutex);
        CAutoLock guard(m_mutex);
        if (std::find(m_slots.begin(), m_slots.end(), &slot) != m_slots.end())
            return;
        m_slots.push_back(&slot);
        slot.addSignal(this);
    }

    // Detaches every slot: each forgets this signal, and the list empties. Must
    // not be called from a slot of this signal.
    void disconnectAll() { detachAll(); }

private:
    enum class Detached { None, One, Busy };

    void detachAll()
    {
        for (;;) {
            const Detached result = detachFirstSlot();
            if (result == Detached::None)
                return;
            if (result == Detached::Busy)
                std::this_thread::yield();
        }
    }

    // Detaches the first slot of the list. A slot in the list is alive while
    // the signal's lock is held (it leaves under that lock before it goes), but
    // its own lock may be held by a thread that waits for this signal's: so
    // that lock is only tried, and when it is busy both are let go for the
    // other thread to finish.
    Detached detachFirstSlot()
    {
        CAutoLock guard(m_mutex);
        if (m_slots.empty())
            return Detached::None;
        CSlotBase<Args...>* slot = m_slots.front();
        if (!slot->m_mutex.tryLock())
            return Detached::Busy;
        slot->forgetSignal(this);
        slot->m_mutex.unlock();
        m_slots.pop_front();
        return Detached::One;
    }

    CMutex m_mutex;
    std::list<CSlotBase<Args...>*> m_slots;
};

} // namespace ZyrUtils
