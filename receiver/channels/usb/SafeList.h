#pragma once

#include "CMutex.h"

#include <list>

// A standard list with a plain (not recursive) mutex of its own. None of the
// list operations locks: every user locks the list with lock() and unlock()
// around each walk and change, and releases it on every path. The elements are
// raw pointers that the list never deletes; their owner does.
template <typename T>
class SafeList final : public CMutex, public std::list<T>
{
public:
    SafeList() = default;
    ~SafeList() override = default;
};
