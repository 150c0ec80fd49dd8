#pragma once

#include <IceUtil/Mutex.h>
#include <IceUtil/Time.h>

#include <atomic>

namespace Utilities {

// The liveness clock of one session: when the sender's last sync pulse came, and
// whether the silence since then exceeds the warning or the error threshold.
// One late check in a row is tolerated. sync() on the thread that receives the
// pulse, status()/isSynched() on the connection-status thread, reset() on the
// connecting thread: all serialised by the clock's mutex. Owned by the session.
class SyncPulseTime
{
public:
    enum Status { InSync = 0, Warning = 1, Error = 2 };

    // Thresholds in milliseconds.
    SyncPulseTime(int errorThresholdMs, int warningThresholdMs);
    virtual ~SyncPulseTime();

    // Notes a pulse now; the next late check is the first of a run again.
    virtual void sync();
    // 0 in sync, 1 warning, 2 error (see Status).
    virtual int status();
    // False from the second late check in a row on.
    virtual bool isSynched();
    // True once a pulse has been noted since construction or reset(). No lock.
    virtual bool isActive() const;
    // Clears the miss count and the active flag; the time of the last pulse stays.
    virtual void reset();
    virtual int getErrorThreshold() const;
    virtual void setErrorThreshold(int ms);
    virtual int getWarningThreshold() const;
    virtual void setWarningThreshold(int ms);

private:
    IceUtil::Time elapsed() const;

    IceUtil::Mutex m_mutex;
    std::atomic<bool> m_isActive{false};
    IceUtil::Time m_lastSync;
    IceUtil::Time m_errorThreshold;
    IceUtil::Time m_warningThreshold;
    int m_missCount = 0;
};

} // namespace Utilities
