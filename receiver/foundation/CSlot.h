#pragma once

#include "CSignal.h"

namespace ZyrUtils {

// Calls one member function of one object. The object must outlive the slot's
// connections: destroy or disconnect the slot first.
template <class T, class... Args>
class CSlot final : public CSlotBase<Args...>
{
public:
    using Method = void (T::*)(Args...);

    CSlot(T* object, Method method) : m_object(object), m_method(method) {}
    // Leaves every signal while this is still a CSlot: left to the base's
    // destructor, a concurrent fire() would call a pure virtual operator().
    ~CSlot() override { this->disconnectAll(); }

    void operator()(Args... args) override { (m_object->*m_method)(args...); }

private:
    T* m_object;
    Method m_method;
};

template <class T, class... Args>
void Connect(CSignal<Args...>& signal, CSlot<T, Args...>& slot)
{
    signal.connect(slot);
}

} // namespace ZyrUtils
