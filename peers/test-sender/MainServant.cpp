/*
 * Serves the calls a receiver makes once it holds the sender's main proxy, and keeps no state of
 * its own. Each call leaves a line in the shared log and then works on SenderParts: the two
 * register calls end in the link that the pushes use, the interface getters turn fixed identities
 * into proxies on the adapter, and the time-out calls go through the shared state's read and
 * write.
 */
#include "MainServant.h"

#include <Ice/Connection.h>
#include <Ice/Initialize.h>

namespace TestPeer {

MainServant::MainServant(SenderParts& parts) : m_parts(parts) {}

Ice::ObjectPrx MainServant::proxyOf(const char* identity) const
{
    // The proxy is built from the identity alone, with no check that a servant is registered under
    // it.
    return m_parts.adapter->createProxy(Ice::stringToIdentity(identity));
}

void MainServant::registerReceiver(const Ice::Identity& receiver, const Ice::Current& current)
{
    m_parts.state.log.add("Sender.registerReceiver", receiver.name);
    // The callback travels over the connection this call came in on. A call without one is logged
    // but leaves an earlier registration in place.
    if (current.con)
        m_parts.link.setReceiver(Receiver::IReceiverIntfPrx::uncheckedCast(current.con->createProxy(receiver)));
}

void MainServant::registerReceiverAsProxy(const Receiver::IReceiverIntfPrx& receiver, const Ice::Current&)
{
    m_parts.state.log.add("Sender.registerReceiverAsProxy");
    if (receiver)
        m_parts.link.setReceiver(receiver);
}

ZyrCodec::ICodecIntfPrx MainServant::getCodecIntf(const Ice::Current&)
{
    m_parts.state.log.add("Sender.getCodecIntf");
    return ZyrCodec::ICodecIntfPrx::uncheckedCast(proxyOf(Identities::Codec));
}

Sender::ISenderDisplayIntfPrx MainServant::getDisplayIntf(const Ice::Current&)
{
    m_parts.state.log.add("Sender.getDisplayIntf");
    return Sender::ISenderDisplayIntfPrx::uncheckedCast(proxyOf(Identities::Display));
}

Sender::IIceSenderLensPrx MainServant::getLens(const Ice::Current&)
{
    m_parts.state.log.add("Sender.getLens");
    return Sender::IIceSenderLensPrx::uncheckedCast(proxyOf(Identities::Lens));
}

ZyrCore::SenderSessionIceIntfPrx MainServant::getSenderDeviceFactory(const Ice::Current&)
{
    m_parts.state.log.add("Sender.getSenderDeviceFactory");
    return m_parts.newDeviceFactory();
}

void MainServant::sync(const Ice::Current&)
{
    m_parts.state.log.add("Sender.sync");
}

Ice::Int MainServant::getSyncTimeout(const Ice::Current&)
{
    // This reads the script, while setSyncTimeout writes to settings, so a value the receiver sets
    // does not change the answer here.
    const int timeout = m_parts.state.read([](const SenderState& s) { return s.script.syncTimeoutMs; });
    m_parts.state.log.add("Sender.getSyncTimeout", std::to_string(timeout));
    return timeout;
}

void MainServant::setSyncTimeout(Ice::Int timeout, const Ice::Current&)
{
    m_parts.state.write([&](SenderState& s) { s.settings.syncTimeoutMs = timeout; });
    m_parts.state.log.add("Sender.setSyncTimeout", std::to_string(timeout));
}

} // namespace TestPeer
