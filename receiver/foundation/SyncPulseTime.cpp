/*
 * Measures the silence since the last pulse and grades it against two thresholds. sync() restarts
 * the measurement; status() and isSynched() share one count of late checks, so a late check
 * through either uses up the tolerance for both.
 */
#include "SyncPulseTime.h"

#include "Logger.h"

namespace Utilities {

namespace {

// The wall clock, in microseconds.
IceUtil::Time now()
{
    return IceUtil::Time::now(IceUtil::Time::Realtime);
}

} // namespace

// The clock starts at construction, so silence is measured from there until the first pulse.
SyncPulseTime::SyncPulseTime(int errorThresholdMs, int warningThresholdMs)
    : m_lastSync(now()),
      m_errorThreshold(IceUtil::Time::milliSeconds(errorThresholdMs)),
      m_warningThreshold(IceUtil::Time::milliSeconds(warningThresholdMs))
{
}

SyncPulseTime::~SyncPulseTime() = default;

// Takes no lock itself: the callers already hold m_mutex, which is not recursive.
IceUtil::Time SyncPulseTime::elapsed() const
{
    return now() - m_lastSync;
}

void SyncPulseTime::sync()
{
    IceUtil::Mutex::Lock guard(m_mutex);
    m_lastSync = now();
    m_isActive = true;
    // A pulse ends the run of late checks: the next late check is tolerated again.
    m_missCount = 0;
}

int SyncPulseTime::status()
{
    IceUtil::Mutex::Lock guard(m_mutex);
    const IceUtil::Time silence = elapsed();
    // A silence exactly equal to a threshold is still in time.
    if (silence <= m_errorThreshold && silence <= m_warningThreshold) {
        m_missCount = 0;
        return InSync;
    }
    // With thresholds of 3000 (error) and 1000 (warning), a silence of 1500 ms gives InSync at the
    // first check and Warning at the next if no pulse comes and it is still at most 3000 ms.
    if (++m_missCount == 1)
        return InSync;
    // Tested before the warning, so that a silence beyond both thresholds reports the graver
    // state.
    if (silence > m_errorThreshold) {
        ZLOG_DEBUG("SyncPulseTime::status() Error no sync pulse detected!");
        return Error;
    }
    ZLOG_DEBUG("SyncPulseTime::status() Warning no sync pulse detected!");
    return Warning;
}

bool SyncPulseTime::isSynched()
{
    IceUtil::Mutex::Lock guard(m_mutex);
    // The warning threshold plays no part here.
    if (elapsed() <= m_errorThreshold) {
        m_missCount = 0;
        return true;
    }
    if (++m_missCount == 1)
        return true;
    ZLOG_DEBUG("SyncPulseTime::isSynched() No sync pulse detected.");
    return false;
}

bool SyncPulseTime::isActive() const
{
    return m_isActive;
}

void SyncPulseTime::reset()
{
    IceUtil::Mutex::Lock guard(m_mutex);
    m_missCount = 0;
    m_isActive = false;
}

int SyncPulseTime::getErrorThreshold() const
{
    IceUtil::Mutex::Lock guard(m_mutex);
    return static_cast<int>(m_errorThreshold.toMilliSeconds());
}

void SyncPulseTime::setErrorThreshold(int ms)
{
    IceUtil::Mutex::Lock guard(m_mutex);
    m_errorThreshold = IceUtil::Time::milliSeconds(ms);
}

int SyncPulseTime::getWarningThreshold() const
{
    IceUtil::Mutex::Lock guard(m_mutex);
    return static_cast<int>(m_warningThreshold.toMilliSeconds());
}

void SyncPulseTime::setWarningThreshold(int ms)
{
    IceUtil::Mutex::Lock guard(m_mutex);
    m_warningThreshold = IceUtil::Time::milliSeconds(ms);
}

} // namespace Utilities
