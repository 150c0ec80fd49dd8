#pragma once

#include <ICodecIntf.h>
#include <IIceSenderLens.h>
#include <IReceiverIntf.h>
#include <ISenderIntf.h>
#include <Ice/ObjectAdapter.h>
#include <IceUtil/Monitor.h>
#include <IceUtil/RecMutex.h>

#include <atomic>
#include <string>

namespace SecurityNS {
class ReceiverSecurityContext;
}

namespace Receiver {

class DisplayModel;
class ReceiverImpl;

// Every Ice proxy of one connect or reconnect through which a session calls its
// sender, and the callback proxy through which the sender reaches the session's
// servant. init logs in (the security context hands out the sender's main
// interface), registers the callback and fetches the display, codec and lens
// interfaces, each rewritten to the host and port the user connected to and with
// the Network.Timeout.Error invocation time-out. Deleting the container ends the
// link: it closes the sender connection, takes the servant off the adapter and
// waits until the servant is gone.
// Threads: init on the connect or reconnect thread; the session's threads read the
// proxies without a lock afterwards (they start after init and stop before the
// delete). notifyReceiverImplDeleted on whichever thread destroys the servant.
// Ownership: the session owns the container; the container holds counted handles.
class ProxyContainer
{
public:
    ProxyContainer();
    virtual ~ProxyContainer();
    ProxyContainer(const ProxyContainer&) = delete;
    ProxyContainer& operator=(const ProxyContainer&) = delete;

    // The servant's destructor reports its end here.
    virtual void notifyReceiverImplDeleted();

    // Fills the container or throws (the log-in's exceptions, the facade's, Ice's).
    // On a throw the servant is already gone or off the adapter. servant must not
    // be held by any other handle: the adapter's reference keeps it alive.
    void init(SecurityNS::ReceiverSecurityContext* context, const std::string& host, unsigned int port,
              DisplayModel* model, ReceiverImpl* servant);
    // Force-closes the connection to the sender; never throws.
    void closeSenderConnections();
    // Takes the servant off the adapter and waits for its end; never throws.
    void removeReceiverImplSync();

    static void enableDefaultRouter();

    IReceiverIntfPrx m_receiverPrx;
    Sender::ISenderIntfPrx m_senderPrx;
    Sender::ISenderIntfPrx m_senderOnewayPrx;
    Sender::ISenderDisplayIntfPrx m_displayPrx;
    Sender::ISenderDisplayIntfPrx m_displayOnewayPrx;
    ZyrCodec::ICodecIntfPrx m_codecOnewayPrx;
    ZyrCodec::ICodecIntfPrx m_codecPrx;
    Sender::IIceSenderLensPrx m_lensPrx;
    Ice::ObjectAdapterPtr m_adapter;

private:
    // Rewritten to host:port with time-out t; a null proxy throws NullHandleException.
    Ice::ObjectPrx link(const Ice::ObjectPrx& proxy) const;

    IceUtil::Monitor<IceUtil::RecMutex> m_monitor;
    bool m_isReceiverImplDeleted = false;
    std::string m_host;
    unsigned int m_port = 0;
    int m_timeout = 30000;

    // Router mode: set once by the router log-in on the GUI thread, which in the
    // directory modes comes after the first connects have started (and while
    // the automation interface may start others): atomic.
    static std::atomic<bool> m_isDefaultRouterEnabled;
};

} // namespace Receiver
