/*
 * Runs the session's background work: requesting images, watching the connection and sending the
 * sync pulse. The image thread sleeps on its monitor until it is told that an update may be
 * requested, then asks through the session. The status thread polls once per period and signals a
 * status only when it differs from the last one. Both loops catch what a pass throws, so one
 * failed call does not end the thread, and both check their stop flag under the monitor.
 */
#include "ConnectionStatusThread.h"
#include "RequestImageUpdateThread.h"
#include "SessionSyncPulseThread.h"

#include "Logger.h"
#include "ProxyContainer.h"
#include "QtString.h"
#include "Sleep.h"

#include <ReceiverSessionIce.h>

namespace Receiver {

IceUtil::ThreadControl ReceiverSession::RequestImageUpdateThread::start()
{
    // Set before the thread exists: set afterwards, it could overwrite the false that a quickly
    // finished run() stores, and stop() would then wait forever.
    m_alive = true;
    return IceUtil::Thread::start();
}

void ReceiverSession::RequestImageUpdateThread::readyForImageUpdate()
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
    // A flag, not a count: three calls during one running request lead to a single further
    // request.
    m_ready = true;
    m_monitor.notifyAll();
}

void ReceiverSession::RequestImageUpdateThread::stop()
{
    {
        IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
        m_stop = true;
        m_monitor.notifyAll();
    }
    // The monitor is released by now, since run() needs it to see m_stop. Must be called from
    // another thread: on this one, m_alive would never turn false.
    while (m_alive)
        ZyrUtilities::Sleep().msleep(10);
}

void ReceiverSession::RequestImageUpdateThread::run()
{
    for (;;) {
        bool stop;
        {
            IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
            while (!m_ready && !m_stop)
                m_monitor.wait();
            m_ready = false;
            stop = m_stop;
        }
        if (stop)
            break;
        // The ready mark is already used up here, so nothing is requested until
        // readyForImageUpdate() is called again.
        if (!m_session.isConnected())
            continue;
        try {
            m_session.requestImageUpdates();
        } catch (const IceUtil::Exception& e) {
            ZLOG_DEBUG("ReceiverSession::RequestImageUpdateThread::run: " << e);
        } catch (...) {
            ZLOG_ERROR("ReceiverSession::RequestImageUpdateThread::run: unexpected exception");
        }
    }
    m_alive = false;
}

IceUtil::ThreadControl ReceiverSession::ConnectionStatusThread::start()
{
    m_alive = true;
    return IceUtil::Thread::start();
}

// Wakes a waiting thread but does not wait for its end; a pass under way still completes.
void ReceiverSession::ConnectionStatusThread::stop()
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
    m_stop = true;
    m_monitor.notifyAll();
}

void ReceiverSession::ConnectionStatusThread::wait()
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
    // m_stop is tested under the lock, so a stop() made during the pass is not slept through. An
    // early wake-up merely brings the next pass forward.
    if (!m_stop)
        m_monitor.timedWait(m_period);
}

int ReceiverSession::ConnectionStatusThread::pass(int previous)
{
    int status = m_session.getConnectionStatus();
    const ZyrCore::ReceiverSessionIcePtr factory = m_session.getDeviceFactory();
    // A device factory that is connected but no longer alive overrides the session's own status: 0
    // becomes 2.
    if (factory && factory->isConnected() && !factory->isAlive())
        status = 2;
    if (m_session.isConnected() && status != previous) {
        switch (status) {
        case 0:
            emit m_session.signalConnectionOk(m_session);
            m_session.m_connectionOkSignal.fire();
            break;
        case 1:
            emit m_session.signalConnectionWarning(m_session);
            m_session.m_connectionWarningSignal.fire();
            break;
        case 2:
            ZLOG_ERROR("ReceiverSession::ScrubConnections: Connection error (" << m_session.GetHostName() << ")");
            emit m_session.signalConnectionError(m_session);
            m_session.m_connectionErrorSignal.fire();
            break;
        default:
            break;
        }
    }
    return status;
}

void ReceiverSession::ConnectionStatusThread::run()
{
    // Starting from 0 keeps a healthy link silent at first: while connected, the statuses 0, 0, 2,
    // 2, 0 signal one error and then one OK.
    int previous = 0;
    for (;;) {
        {
            IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
            if (m_stop)
                break;
        }
        try {
            previous = pass(previous);
        } catch (const IceUtil::Exception& e) {
            ZLOG_ERROR("ReceiverSession::ConnectionStatusThread::run " << e);
        } catch (...) {
            ZLOG_ERROR("ReceiverSession::ConnectionStatusThread::run Unhandled exception");
        }
        // Always wait: a failing pass must not spin (the same change is retried next period).
        wait();
    }
    m_alive = false;
}

void ReceiverSession::SyncPulseThread::sync()
{
    ProxyContainer* proxies = m_session->getProxies();
    if (!proxies || !proxies->m_senderOnewayPrx)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    proxies->m_senderOnewayPrx->sync();
}

} // namespace Receiver
