#include "IceAutomationControls.h"

#include "IceAppFactory.h"
#include "Logger.h"
#include "QtString.h"

#include <Ice/Initialize.h>
#include <Ice/Properties.h>
#include <IceUtil/UUID.h>

namespace Receiver {

IceAutomationControls::IceAutomationControls()
{
    try {
        Ice::InitializationData data;
        data.properties = Ice::createProperties();
        data.properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
        data.properties->setProperty("IceSSL.DefaultDir", "certs");
        data.properties->setProperty("IceSSL.VerifyPeer", "0");
        // Anonymous Diffie-Hellman needs the lowest OpenSSL security level and
        // TLS 1.2 (1.3 has no anonymous suites); the peer is on loopback only.
        data.properties->setProperty("IceSSL.Ciphers", "ADH:@SECLEVEL=0");
        data.properties->setProperty("IceSSL.Protocols", "tls1_2");
        data.properties->setProperty("Ice.Default.EncodingVersion", "1.0");
        m_communicator = Ice::initialize(data);
        m_adapter = m_communicator->createObjectAdapterWithEndpoints(IceUtil::generateUUID(),
                                                                     "ssl -h 127.0.0.1");
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("IceAutomationControls::IceAutomationControls: " << e);
        throw;
    } catch (...) {
        ZLOG_ERROR("IceAutomationControls::IceAutomationControls: Unresolved exception!");
        throw;
    }
}

IceAutomationControls::~IceAutomationControls()
{
    // The servants go with the communicator: the session servants disconnect their
    // sessions through the GUI thread then, which must still handle events. An Ice
    // failure of one step is logged and ends the teardown.
    try {
        m_adapter->deactivate();
        m_communicator->shutdown();
        m_communicator->waitForShutdown();
        m_communicator->destroy();
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("IceAutomationControls::~IceAutomationControls: " << e);
    }
}

void IceAutomationControls::start()
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock guard(m_monitor);
    m_isAppConnected = true;
    m_isStarted = true;
    m_monitor.notifyAll();
}

void IceAutomationControls::wait()
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock guard(m_monitor);
    // A Start that came before the wait is kept; a spurious wake-up waits again.
    while (!m_isStarted && !m_isCancelled)
        m_monitor.wait();
}

void IceAutomationControls::cancelWait()
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock guard(m_monitor);
    m_isCancelled = true;
    m_monitor.notifyAll();
}

void IceAutomationControls::enableReceiverApp(IReceiverApplication* app)
{
    try {
        ZyrTralvic::IIceAppPtr servant = ZyrTralvic::IceAppFactory::getInstance()->createIceApp(m_adapter, *app);
        Ice::ObjectPrx proxy = m_adapter->addWithUUID(servant);
        m_appProxy = ZyrTralvic::IIceAppPrx::checkedCast(proxy);
        m_adapter->activate();
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("IceAutomationControls::enableReceiverApp: " << e);
        throw;
    } catch (...) {
        ZLOG_ERROR("IceAutomationControls::enableReceiverApp: Unresolved exception!");
        throw;
    }
}

void IceAutomationControls::disableReceiverApp()
{
    try {
        m_adapter->deactivate();
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("IceAutomationControls::disableReceiverApp: " << e);
        throw;
    } catch (...) {
        ZLOG_ERROR("IceAutomationControls::disableReceiverApp: Unresolved exception!");
        throw;
    }
}

std::string IceAutomationControls::getEndpoint() const
{
    return m_communicator->proxyToString(m_appProxy);
}

} // namespace Receiver
