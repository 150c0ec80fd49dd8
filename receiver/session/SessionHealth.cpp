// Connection health of the receiver session: the sender's pulses, the receiver's
// pulses, and the status reported as it changes.

#include "ReceiverSession.h"

#include "ConnectionStatusThread.h"
#include "Logger.h"
#include "ProxyContainer.h"
#include "QtString.h"
#include "ReceiverSecurityContext.h"
#include "SessionSyncPulseThread.h"
#include "Sleep.h"

#include <Ice/Ice.h>
#include <ReceiverSessionIce.h>

#include <QMutexLocker>

#include <algorithm>

namespace Receiver {

namespace {

// Judges whether the sender still answers and runs the threads that keep watch on the link. Pulses
// noted by sync() feed m_syncPulseTime, which both status checks consult first; while it is not
// active they ping the sender instead. A check that finds the sender silent also clears the
// reachable mark in the security context. The pulse thread takes its interval from the sender's
// own time-out, and both threads are started detached and ended by a stop request followed by
// polling.
constexpr int MaxPulseIntervalMs = 1000;

// The pulse interval for a sender sync time-out: half of it, at most 1000 ms;
// 1000 ms when half of it is not positive.
int pulseIntervalFor(int senderTimeoutMs)
{
    // Half the time-out lets a pulse come late without the sender giving up: 600 ms gives a pulse
    // every 300 ms.
    const int half = senderTimeoutMs / 2;
    // A sender time-out below 2 ms gives no usable interval: the default.
    if (half <= 0)
        return MaxPulseIntervalMs;
    // A time-out of 5000 ms has a half of 2500 ms and is cut to 1000 ms.
    return std::min(half, MaxPulseIntervalMs);
}

} // namespace

void ReceiverSession::sync()
{
    m_syncPulseTime.sync();
}

// The value serves three places: the local pulse threshold set here, the sender's time-out in
// setSenderTimeout() and the device factory's in pairDeviceFactory(). The last two take it when
// they run, so a later change does not reach them by itself.
void ReceiverSession::setErrorTimeout(int ms)
{
    m_errorTimeout = ms;
    m_syncPulseTime.setErrorThreshold(ms);
}

void ReceiverSession::setWarnTimeout(int ms)
{
    m_warnTimeout = ms;
    m_syncPulseTime.setWarningThreshold(ms);
}

// Takes m_securityContextMutex, which is not recursive, so a caller must not hold it already.
// Without a security context there is nothing to mark.
void ReceiverSession::markSenderUnreachable()
{
    std::lock_guard<std::mutex> lock(m_securityContextMutex);
    if (m_securityContext)
        m_securityContext->clearSenderReachable();
}

// Returns 0 for a good link, 1 for a warning and 2 for an error. With active pulses the answer
// comes from their timing without a remote call; otherwise a ping decides, which can give 0 or 2
// but no warning.
int ReceiverSession::getConnectionStatus()
{
    try {
        if (m_syncPulseTime.isActive()) {
            switch (m_syncPulseTime.status()) {
            case 1:
                ZLOG_DEBUG("ReceiverSession::getConnectionStatus() Warning no sync pulse detected!");
                return 1;
            case 2:
                ZLOG_DEBUG("ReceiverSession::getConnectionStatus() Error no sync pulse detected!");
                markSenderUnreachable();
                return 2;
            default:
                return 0;
            }
        }
        ProxyContainer* proxies = m_proxies;
        // No proxies at all counts as no error, while a container that lacks its sender proxy ends
        // as status 2 through the exception below.
        if (!proxies)
            return 0;
        if (!proxies->m_senderPrx)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        proxies->m_senderPrx->ice_ping();
        return 0;
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("ReceiverSession::getConnectionStatus() " << e);
        markSenderUnreachable();
        return 2;
    } catch (...) {
        ZLOG_ERROR("ReceiverSession::getConnectionStatus() Unhandled exception!");
        // Reports the error but leaves the reachable mark alone, since an unexpected exception
        // says nothing about the sender.
        return 2;
    }
}

bool ReceiverSession::IsConnectionAlive()
{
    // Held during the ping as well, so a second caller waits until the first check is finished.
    QMutexLocker lock(&m_connectionMutex);
    try {
        if (m_syncPulseTime.isActive()) {
            if (!m_syncPulseTime.isSynched()) {
                ZLOG_DEBUG("ReceiverSession::IsConnectionAlive() No sync pulse detected.");
                markSenderUnreachable();
                return false;
            }
        } else if (m_proxies) {
            const Sender::ISenderIntfPrx sender = senderProxy();
            if (!sender)
                throw IceUtil::NullHandleException(__FILE__, __LINE__);
            sender->ice_ping();
        }
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("ReceiverSession::IsConnectionAlive() " << e);
        markSenderUnreachable();
        return false;
    } catch (...) {
        ZLOG_ERROR("ReceiverSession::IsConnectionAlive() Unhandled exception!");
        return false;
    }
    const ZyrCore::ReceiverSessionIcePtr factory = deviceFactory();
    // A missing or not yet connected device factory does not count against the link; one that is
    // connected but no longer alive does, even when the sender itself answered.
    if (factory && factory->isConnected() && !factory->isAlive()) {
        markSenderUnreachable();
        return false;
    }
    return true;
}

void ReceiverSession::setSenderTimeout()
{
    try {
        ProxyContainer* proxies = m_proxies;
        if (!proxies || !proxies->m_senderOnewayPrx)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // One-way, so an error on the sender's side is not seen here; a failure to send is logged
        // and the session goes on.
        proxies->m_senderOnewayPrx->setSyncTimeout(m_errorTimeout);
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("ReceiverSession::setSenderTimeout: " << e << " setting timeouts!");
    }
}

void ReceiverSession::createSyncPulseThread()
{
    // Stays in force when the sender cannot be asked, so the pulse thread is started in that case
    // too.
    int interval = MaxPulseIntervalMs;
    try {
        ProxyContainer* proxies = m_proxies;
        if (!proxies || !proxies->m_senderPrx)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // Read once, before the thread is created; a time-out sent to the sender afterwards does
        // not change this value.
        interval = pulseIntervalFor(proxies->m_senderPrx->getSyncTimeout());
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("ReceiverSession::createSyncPulseThread: " << e << " setting timeouts!");
    }
    m_syncPulseThread = new SyncPulseThread(interval, this);
    m_syncPulseThread->start().detach();
}

// Blocks until the pulse thread has ended, so it must not be called on that thread. The member is
// not cleared, but a repeated call returns at the isAlive() test.
void ReceiverSession::destroySyncPulseThread()
{
    const IceUtil::Handle<SyncPulseThread> thread = m_syncPulseThread;
    if (!thread || !thread->isAlive())
        return;
    try {
        thread->stop();
        // The thread was detached at its start and cannot be joined, hence the polling every 10
        // ms.
        while (thread->isAlive())
            ZyrUtilities::Sleep().msleep(10);
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("ReceiverSession::destroySyncPulseThread() " << e << " stopping and joining sync pulse thread.");
    } catch (...) {
        ZLOG_ERROR("ReceiverSession::destroySyncPulseThread() unexpected exception stopping and joining sync pulse "
                   "thread.");
    }
}

// Replaces the handle without stopping an earlier thread, so destroyConnectionStatusThread() has
// to come first if one is running.
void ReceiverSession::createConnectionStatusThread()
{
    m_connectionStatusThread = new ConnectionStatusThread(*this, 1000);
    m_connectionStatusThread->start().detach();
}

void ReceiverSession::destroyConnectionStatusThread()
{
    // The local handle keeps the thread object alive throughout the wait, whatever happens to the
    // member.
    const IceUtil::Handle<ConnectionStatusThread> thread = m_connectionStatusThread;
    if (!thread || !thread->isAlive())
        return;
    try {
        thread->stop();
        while (thread->isAlive())
            ZyrUtilities::Sleep().msleep(10);
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("ReceiverSession::destroyConnectionStatusThread() " << e
                   << " stopping and joining connection status thread.");
    } catch (...) {
        ZLOG_ERROR("ReceiverSession::destroyConnectionStatusThread() unexpected exception stopping and joining "
                   "connection status thread.");
    }
}

} // namespace Receiver
