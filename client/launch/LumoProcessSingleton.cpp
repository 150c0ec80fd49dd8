/*
 * Owns the receiver's process object and counts the sessions using it. The count does not drive
 * the object's life: callers test for zero themselves and then call GetInstance or Destroy. State
 * queries go through one helper that holds the mutex while it asks the process object.
 */
#include "LumoProcessSingleton.h"

#include "CxProcess.h"
#include "CxProcessFactory.h"

#include <mutex>

using ostrel_dovra_clientlib::CxProcess;
using ostrel_dovra_clientlib::CxProcessFactory;

namespace {

CxProcess* m_Process = nullptr;
int m_SessionCount = 0;

std::mutex& holderMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Runs the query on the process object, or returns withoutProcess when there is none: true for
// HasExited and IsGone, false for IsZombie.
template <typename Query>
bool ask(Query query, bool withoutProcess)
{
    std::lock_guard<std::mutex> lock(holderMutex());
    return m_Process ? query(*m_Process) : withoutProcess;
}

} // namespace

CxProcess* LumoProcessSingleton::GetInstance()
{
    if (!m_Process)
        m_Process = CxProcessFactory::CreateProcess();
    return m_Process;
}

void LumoProcessSingleton::Destroy()
{
    if (!m_Process)
        return;
    // Stop comes before WaitForExit, which would otherwise wait for a receiver nobody has told to
    // end.
    m_Process->Stop();
    m_Process->WaitForExit();
    delete m_Process;
    m_Process = nullptr;
}

bool LumoProcessSingleton::HasExited()
{
    return ask([](CxProcess& p) { return p.Wait(); }, true);
}

bool LumoProcessSingleton::IsZombie()
{
    return ask([](CxProcess& p) { return p.IsZombie(); }, false);
}

bool LumoProcessSingleton::IsGone()
{
    return ask([](CxProcess& p) { return p.HasExited(); }, true);
}

void LumoProcessSingleton::IncrementSessionCount()
{
    std::lock_guard<std::mutex> lock(holderMutex());
    ++m_SessionCount;
}

void LumoProcessSingleton::DecrementSessionCount()
{
    std::lock_guard<std::mutex> lock(holderMutex());
    --m_SessionCount;
}

bool LumoProcessSingleton::IsSessionCountZero()
{
    std::lock_guard<std::mutex> lock(holderMutex());
    return m_SessionCount == 0;
}

