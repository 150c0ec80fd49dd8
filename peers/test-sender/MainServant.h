#pragma once

#include "SenderParts.h"

#include <ISenderIntf.h>

namespace TestPeer {

// The sender's main interface, Sender::ISenderIntf: registers the receiver's
// callback (by identity over the calling connection, or as a proxy), hands out the
// display, codec and lens interfaces and a fresh device factory per call, takes
// the receiver's sync pulses and sync time-out, answers the script's sync time-out.
// Dispatch threads.
class MainServant final : public Sender::ISenderIntf
{
public:
    explicit MainServant(SenderParts& parts);

    void registerReceiver(const Ice::Identity& receiver, const Ice::Current& current) override;
    void registerReceiverAsProxy(const Receiver::IReceiverIntfPrx& receiver, const Ice::Current& current) override;
    ZyrCodec::ICodecIntfPrx getCodecIntf(const Ice::Current& current) override;
    Sender::ISenderDisplayIntfPrx getDisplayIntf(const Ice::Current& current) override;
    Sender::IIceSenderLensPrx getLens(const Ice::Current& current) override;
    ZyrCore::SenderSessionIceIntfPrx getSenderDeviceFactory(const Ice::Current& current) override;
    void sync(const Ice::Current& current) override;
    Ice::Int getSyncTimeout(const Ice::Current& current) override;
    void setSyncTimeout(Ice::Int timeout, const Ice::Current& current) override;

private:
    Ice::ObjectPrx proxyOf(const char* identity) const;

    SenderParts& m_parts;
};

} // namespace TestPeer
