/*
 * Keeps track of running SoapCalls so that one Abort reaches them all. Member joins a call to its
 * groups and takes it out again, while Scope swaps a per-thread group pointer that OfThisThread
 * reads. Join, Leave and Abort share one mutex, and Leave wakes WaitUntilEmpty.
 */
#include "SoapCallGroup.h"

#include "SoapCall.h"

#include <algorithm>

namespace {

thread_local SoapCallGroup* threadGroup = nullptr;

} // namespace

void SoapCallGroup::Join(SoapCall& call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(&call);
    // Tested under the lock that Abort takes, so a call is either in the list when Abort walks it
    // or sees the flag here.
    if (m_aborted)
        call.Abort();
}

void SoapCallGroup::Leave(SoapCall& call)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.erase(std::remove(m_calls.begin(), m_calls.end(), &call), m_calls.end());
    }
    m_changed.notify_all();
}

void SoapCallGroup::Abort()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Never cleared: an aborted group stays aborted.
    m_aborted = true;
    for (SoapCall* call : m_calls)
        call->Abort();
}

bool SoapCallGroup::Aborted() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_aborted;
}

bool SoapCallGroup::WaitUntilEmpty(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, limit, [this] { return m_calls.empty(); });
}

SoapCallGroup::Member::Member(SoapCall& call, std::initializer_list<SoapCallGroup*> groups)
    : m_call(call)
{
    for (SoapCallGroup* group : groups) {
        // A group listed twice is joined once.
        if (group && std::find(m_groups.begin(), m_groups.end(), group) == m_groups.end()) {
            group->Join(call);
            m_groups.push_back(group);
        }
    }
}

SoapCallGroup::Member::~Member()
{
    for (SoapCallGroup* group : m_groups)
        group->Leave(m_call);
}

SoapCallGroup::Scope::Scope(SoapCallGroup& group)
    : m_previous(threadGroup)
{
    threadGroup = &group;
}

SoapCallGroup::Scope::~Scope()
{
    threadGroup = m_previous;
}

SoapCallGroup* SoapCallGroup::OfThisThread()
{
    return threadGroup;
}
