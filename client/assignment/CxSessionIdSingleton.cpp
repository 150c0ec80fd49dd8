/*
 * Hands out session ids and receiver session numbers from two separate counters that share one
 * mutex and one numbering. Each public getter passes its counter to takeNext, which locks, returns
 * the current value and counts on. Reset restarts both counters and moves the numbering on in one
 * locked step.
 */
#include "CxSessionIdSingleton.h"

#include "CxMutexLock.h"

using ostrel_dovra_clientlib::CxMutex;
using ostrel_dovra_clientlib::CxMutexLock;
using ostrel_dovra_clientlib::CxSessionIdSingleton;

namespace {

int g_nextSessionId = 0;
int g_nextReceiverSessionNumber = 0;
unsigned long g_numbering = 0;
// Made before main runs; never released, so that it outlives every caller.
CxMutex* const g_counterMutex = new CxMutex("");

int takeNext(int& counter)
{
    CxMutexLock lock(*g_counterMutex);
    return counter++;
}

int takeNext(int& counter, unsigned long& numbering)
{
    CxMutexLock lock(*g_counterMutex);
    // Read under the same lock as the counter, so a Reset can't pair an old number with the new
    // numbering.
    numbering = g_numbering;
    return counter++;
}

} // namespace

namespace ostrel_dovra_clientlib {

int CxSessionIdSingleton::GetNextSessionId()
{
    return takeNext(g_nextSessionId);
}

int CxSessionIdSingleton::GetNextSessionId(unsigned long& numbering)
{
    return takeNext(g_nextSessionId, numbering);
}

int CxSessionIdSingleton::GetNextReceiverSessionNumber()
{
    return takeNext(g_nextReceiverSessionNumber);
}

int CxSessionIdSingleton::GetNextReceiverSessionNumber(unsigned long& numbering)
{
    return takeNext(g_nextReceiverSessionNumber, numbering);
}

void CxSessionIdSingleton::Reset()
{
    CxMutexLock lock(*g_counterMutex);
    g_nextSessionId = 0;
    g_nextReceiverSessionNumber = 0;
    // Id 0 under numbering 0 thus differs from id 0 under numbering 1.
    ++g_numbering;
}

unsigned long CxSessionIdSingleton::Numbering()
{
    CxMutexLock lock(*g_counterMutex);
    return g_numbering;
}

} // namespace ostrel_dovra_clientlib
