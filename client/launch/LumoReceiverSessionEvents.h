#pragma once

// The servant base of the callbacks a receiver session sends the client
// (IIceSessionEvents): one handler for each of the session's first ten
// events, without the Ice call context, and the receiver session and process
// the servant belongs to. The subclass implements the twelve remote
// operations by calling the handlers.
//
// Threads: the handlers run on the dispatch threads of the client's Ice
// communicator. SetSession is called once, by the automation client that
// registers the servant, before the receiver sends anything.

#include "IceTralvicTypeInfo.h"

namespace ostrel_dovra_clientlib {
class CxProcess;
}

class LumoReceiverSessionEvents : public ZyrTralvic::IIceSessionEvents
{
public:
    // The receiver session this servant is registered with, and the receiver
    // process (not owned).
    void SetSession(const ZyrTralvic::IIceSessionPrx& session, ostrel_dovra_clientlib::CxProcess* process)
    {
        m_ReceiverSession = session;
        m_ReceiverProcess = process;
    }

    virtual void OnConnecting() = 0;
    virtual void OnConnectFailed(ZyrTralvic::IIceConnectFailedReason reason) = 0;
    virtual void OnConnected() = 0;
    virtual void OnAuthenticating() = 0;
    virtual void OnAuthenticated() = 0;
    virtual void OnAuthorizing() = 0;
    virtual void OnAuthorized() = 0;
    virtual void OnDisconnect(ZyrTralvic::IIceDisconnectReason reason) = 0;
    virtual void OnConnectionOk() = 0;
    virtual void OnConnectionWarning() = 0;

protected:
    ZyrTralvic::IIceSessionPrx m_ReceiverSession;
    ostrel_dovra_clientlib::CxProcess* m_ReceiverProcess = nullptr;
};
