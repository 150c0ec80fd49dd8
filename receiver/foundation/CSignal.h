#pragma once

#include "CAutoLock.h"
#include "CMutex.h"

#include <algorithm>
#include <list>

namespace ZyrUtils {

template <class... Args>
class CSignal;

// Base of every slot: remembers the signals it is connected to, so that a slot
// destroyed first leaves no dangling entry in them.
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
    // Never holds the slot's lock while taking a signal's, so it cannot
    // deadlock against CSignal::connect, which takes the signal's lock first.
    void leaveAll()
    {
        std::list<CSignal<Args...>*> joined;
        {
            CAutoLock guard(m_mutex);
            joined.swap(m_signals);
        }
        for (CSignal<Args...>* signal : joined)
            signal->removeSlot(*this);
    }

    friend class CSignal<Args...>;

    void addSignal(CSignal<Args...>* signal)
    {
        CAutoLock guard(m_mutex);
        if (std::find(m_signals.begin(), m_signals.end(), signal) == m_signals.end())
            m_signals.push_back(signal);
    }

    void forgetSignal(CSignal<Args...>* signal)
    {
        CAutoLock guard(m_mutex);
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
// A signal must not be destroyed while another thread fires it.
template <class... Args>
class CSignal
{
public:
    CSignal() = default;
    CSignal(const CSignal&) = delete;
    CSignal& operator=(const CSignal&) = delete;

    virtual ~CSignal()
    {
        for (CSlotBase<Args...>* slot : m_slots)
            slot->forgetSignal(this);
    }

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

    // Appends slot unless it is connected already. Signal's lock, then the slot's.
    void connect(CSlotBase<Args...>& slot)
    {
        CAutoLock guard(m_mutex);
        if (std::find(m_slots.begin(), m_slots.end(), &slot) != m_slots.end())
            return;
        m_slots.push_back(&slot);
        slot.addSignal(this);
    }

    // Detaches every slot: each forgets this signal, and the list empties. Signal's
    // lock, then each slot's. Must not be called from a slot of this signal.
    void disconnectAll()
    {
        CAutoLock guard(m_mutex);
        for (CSlotBase<Args...>* slot : m_slots)
            slot->forgetSignal(this);
        m_slots.clear();
    }

    bool isConnected(const CSlotBase<Args...>& slot)
    {
        CAutoLock guard(m_mutex);
        return std::find(m_slots.begin(), m_slots.end(), &slot) != m_slots.end();
    }

private:
    CMutex m_mutex;
    std::list<CSlotBase<Args...>*> m_slots;
};

} // namespace ZyrUtils
