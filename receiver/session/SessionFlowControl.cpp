// Image-update flow control of the receiver session: a bounded number of
// requests outstanding at the sender, topped up as frames end.

#include "ReceiverSession.h"

#include "DisplayModel.h"
#include "Logger.h"
#include "ProxyContainer.h"
#include "QtString.h"
#include "ReceiverImpl.h"
#include "RequestImageUpdateThread.h"
#include "Sleep.h"

#include <Ice/Ice.h>

#include <QMutexLocker>
#include <QX11Info>

// Xlib last: its macros clash with Qt names.
#include <X11/Xlib.h>

namespace Receiver {

namespace {

// Above this many copies per frame only one request is kept outstanding.
constexpr int CopyRateThreshold = 5;

// Waits until the X server has handled every request of the application's
// display connection (Qt 4's QApplication::syncX); nothing without one.
void syncX()
{
    if (QX11Info::isPlatformX11())
        XSync(QX11Info::display(), False);
}

} // namespace

void ReceiverSession::setMaxImageUpdateRequests(int count)
{
    if (count < 1) {
        ZLOG_WARN("ReceiverSession::setMaxImageUpdateRequests: limit " << count << " raised to 1");
        count = 1;
    }
    // The two-way call runs without any lock: a frame end on the Ice dispatch
    // thread, or a disconnect, must not wait for the sender's answer.
    const Sender::ISenderDisplayIntfPrx display = displayProxy();
    enum { Accepted, Refused, Missing, Failed } answer = Failed;
    try {
        if (!display)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        answer = display->isImagePrefetchEnabled() ? Accepted : Refused;
    } catch (const Ice::OperationNotExistException&) {
        answer = Missing;
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ReceiverSession::setMaxImageUpdateRequests: " << e);
    }
    QMutexLocker lock(&m_imageRequestMutex);
    switch (answer) {
    case Accepted:
        m_imagePrefetchCount = count;
        m_maxImageRequests = count;
        ZLOG_DEBUG("ReceiverSession::setMaxImageUpdateRequests: Image prefetch is supported (" << count << ")!");
        break;
    case Refused:
        break;
    case Missing:
        m_imagePrefetchCount = 1;
        m_maxImageRequests = 1;
        ZLOG_DEBUG("ReceiverSession::setMaxImageUpdateRequests: Image prefetch is not supported!");
        break;
    case Failed:
        m_maxImageRequests = 1;
        break;
    }
}

void ReceiverSession::enableImagePrefetch(bool on)
{
    QMutexLocker lock(&m_imageRequestMutex);
    m_maxImageRequests = on ? m_imagePrefetchCount : 1;
}

void ReceiverSession::decrementNumImageRequests()
{
    QMutexLocker lock(&m_imageRequestMutex);
    if (m_numImageRequests > 0)
        --m_numImageRequests;
}

void ReceiverSession::requestImageUpdates()
{
    ProxyContainer* proxies = m_proxies;
    const IceUtil::Handle<ReceiverImpl> servant = receiverImpl();
    const int copyRate = servant ? servant->getCopyRate() : 1;
    {
        QMutexLocker lock(&m_imageRequestMutex);
        m_maxImageRequests = copyRate <= CopyRateThreshold ? m_imagePrefetchCount : 1;
    }
    QMutexLocker lock(&m_imageRequestMutex);
    while (m_numImageRequests < m_maxImageRequests) {
        if (!proxies || !proxies->m_displayOnewayPrx)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // One-way: returns once written, so the mutex is never held waiting for the sender.
        proxies->m_displayOnewayPrx->requestImageUpdate(m_requestFullUpdate);
        ++m_numImageRequests;
        m_requestFullUpdate = false;
    }
    syncX();
}

void ReceiverSession::slotContinuousUpdate()
{
    if (m_continuousUpdate)
        slotRequestImageUpdateFromSender();
}

void ReceiverSession::slotRequestImageUpdateFromSender()
{
    if (!m_isConnected)
        return;
    IceUtil::Handle<RequestImageUpdateThread> thread;
    {
        std::lock_guard<std::mutex> lock(m_threadHandleMutex);
        thread = m_requestImageUpdateThread;
    }
    if (!thread)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    thread->readyForImageUpdate();
}

void ReceiverSession::slotRequestImageUpdatesFromSenderContinuously()
{
    m_continuousUpdate = true;
    slotRequestImageUpdateFromSender();
}

void ReceiverSession::slotRequestImageUpdatesFromSenderContinuously(bool on)
{
    if (on)
        slotRequestImageUpdatesFromSenderContinuously();
    else
        m_continuousUpdate = false;
}

void ReceiverSession::enableGlobalImageUpdate()
{
    m_displayModel->m_globalImageUpdate = true;
}

void ReceiverSession::disableGlobalImageUpdate()
{
    m_displayModel->m_globalImageUpdate = false;
}

void ReceiverSession::createRequestImageUpdateThread()
{
    const IceUtil::Handle<RequestImageUpdateThread> thread = new RequestImageUpdateThread(*this);
    {
        std::lock_guard<std::mutex> lock(m_threadHandleMutex);
        m_requestImageUpdateThread = thread;
    }
    thread->start().detach();
}

void ReceiverSession::destroyRequestImageUpdateThread()
{
    IceUtil::Handle<RequestImageUpdateThread> thread;
    {
        std::lock_guard<std::mutex> lock(m_threadHandleMutex);
        thread = m_requestImageUpdateThread;
    }
    if (!thread)
        return;
    thread->stop();
    std::lock_guard<std::mutex> lock(m_threadHandleMutex);
    if (m_requestImageUpdateThread == thread)
        m_requestImageUpdateThread = nullptr;
}

} // namespace Receiver
