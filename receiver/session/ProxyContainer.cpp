/*
 * Builds and takes down the set of proxies that one link to a sender needs. init puts the servant
 * on the adapter, logs in through the security context and derives the other proxies from the main
 * one. For the takedown the connection closes first, then the servant leaves the adapter, and the
 * caller waits on the monitor until notifyReceiverImplDeleted sets the flag.
 */
#include "ProxyContainer.h"

#include "IceFacade.h"
#include "IceProxyBuilder.h"
#include "Logger.h"
#include "QtString.h"
#include "ReceiverImpl.h"
#include "ReceiverSecurityContext.h"
#include "SessionSettings.h"

#include <Ice/Ice.h>

namespace Receiver {

std::atomic<bool> ProxyContainer::m_isDefaultRouterEnabled{false};

ProxyContainer::ProxyContainer() = default;

ProxyContainer::~ProxyContainer()
{
    closeSenderConnections();
    removeReceiverImplSync();
}

void ProxyContainer::enableDefaultRouter()
{
    m_isDefaultRouterEnabled = true;
}

void ProxyContainer::notifyReceiverImplDeleted()
{
    IceUtil::Monitor<IceUtil::RecMutex>::Lock lock(m_monitor);
    // Setting the flag under the monitor's lock keeps the wake-up from falling between the
    // waiter's test and its wait.
    m_isReceiverImplDeleted = true;
    m_monitor.notifyAll();
}

Ice::ObjectPrx ProxyContainer::link(const Ice::ObjectPrx& proxy) const
{
    if (!proxy)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    return ZyrUtilities::IceProxyBuilder::replaceHostAndPort(proxy, m_host, m_port)->ice_invocationTimeout(m_timeout);
}

void ProxyContainer::init(SecurityNS::ReceiverSecurityContext* context, const std::string& host,
                          unsigned int port, DisplayModel*, ReceiverImpl* servant)
{
    m_timeout = SessionSettings::errorTimeoutMs();
    m_host = host;
    m_port = port;
    // Holds the servant while it is not yet on the adapter: dropping this handle
    // after a failed registration destroys it, which reports here.
    ReceiverImplPtr keep(servant);
    try {
        m_adapter = IceFacade::Instance()->getAdapter();
        if (!context)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        if (!m_isDefaultRouterEnabled) {
            const SecurityNS::ISenderSecurityIntfPrx security = context->securityProxy();
            if (!security)
                throw IceUtil::NullHandleException(__FILE__, __LINE__);
            // Makes the connection bidirectional: the sender's callbacks come back over the
            // connection this side opened, so the sender need not open one to the receiver.
            security->ice_getConnection()->setAdapter(m_adapter);
        }
        m_receiverPrx = IceFacade::Instance()->createReceiverProxy(m_adapter, servant);
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("ProxyContainer::init: deleting receiver: " << e);
        throw;
    }
    // The adapter's reference now keeps the servant alive, so taking it off the adapter is enough
    // to end it; with this handle still held, removeReceiverImplSync would wait for ever.
    keep = nullptr;

    try {
        m_receiverPrx = IReceiverIntfPrx::uncheckedCast(m_receiverPrx->ice_twoway());
        const Sender::ISenderIntfPrx main = context->CreateSenderProxy(m_receiverPrx);
        m_senderPrx = Sender::ISenderIntfPrx::uncheckedCast(link(main));
        m_senderOnewayPrx = Sender::ISenderIntfPrx::uncheckedCast(m_senderPrx->ice_oneway());
        if (!m_isDefaultRouterEnabled) {
            // The main interface may use another connection than the security service, so its
            // connection gets the adapter too. Registering by identity alone is enough here
            // because the callbacks travel back on it.
            m_senderPrx->ice_getConnection()->setAdapter(m_adapter);
            m_senderOnewayPrx->registerReceiver(m_receiverPrx->ice_getIdentity());
        } else {
            m_senderOnewayPrx->registerReceiverAsProxy(m_receiverPrx);
        }
        m_displayPrx = Sender::ISenderDisplayIntfPrx::uncheckedCast(link(m_senderPrx->getDisplayIntf()));
        m_displayOnewayPrx = Sender::ISenderDisplayIntfPrx::uncheckedCast(m_displayPrx->ice_oneway());
        m_codecPrx = ZyrCodec::ICodecIntfPrx::uncheckedCast(link(m_senderPrx->getCodecIntf()));
        m_codecOnewayPrx = ZyrCodec::ICodecIntfPrx::uncheckedCast(m_codecPrx->ice_oneway());
        try {
            m_lensPrx = Sender::IIceSenderLensPrx::uncheckedCast(link(m_senderPrx->getLens()));
        } catch (const Ice::OperationNotExistException& e) {
            ZLOG_DEBUG("ProxyContainer::init: Sender lens is not supported." << e);
            m_lensPrx = nullptr;
        }
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ProxyContainer::init: removing receiver: " << e);
        // Clears m_receiverPrx as well, so the destructor's call finds nothing left to do.
        removeReceiverImplSync();
        throw;
    } catch (...) {
        removeReceiverImplSync();
        throw;
    }
}

void ProxyContainer::closeSenderConnections()
{
    if (m_isDefaultRouterEnabled || !m_senderOnewayPrx)
        return;
    try {
        const Ice::ConnectionPtr connection = m_senderOnewayPrx->ice_getConnection();
        if (!connection)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        connection->close(Ice::ConnectionCloseForcefully);
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("ProxyContainer::closeSenderConnections() " << e);
    }
}

void ProxyContainer::removeReceiverImplSync()
{
    if (!m_receiverPrx)
        return;
    try {
        const IReceiverIntfPrx proxy = m_receiverPrx;
        IceFacade::Instance()->removeReceiverProxy(proxy);
        m_receiverPrx = nullptr;
        IceUtil::Monitor<IceUtil::RecMutex>::Lock lock(m_monitor);
        // The servant can end on this very thread inside removeReceiverProxy; the flag is then
        // already set and the wait is skipped. A call still running on the servant delays its end,
        // and so this loop.
        while (!m_isReceiverImplDeleted)
            m_monitor.wait();
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("ProxyContainer::removeReceiverImplSync(): " << e);
    }
}

} // namespace Receiver
