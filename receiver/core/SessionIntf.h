#pragma once

#include <Ice/Proxy.h>
#include <IceUtil/Handle.h>
#include <IceUtil/Shared.h>

#include <string>

namespace ZyrCore {

// The local half of a receiver-to-sender link as the rest of the receiver sees
// it: a session object paired with its peer session in the other process.
// Reference counted: owners hold it through SessionIntfPtr, and implementations
// derive from it virtually. Any thread may call any operation; the implementation
// serialises them.
class SessionIntf : public IceUtil::Shared
{
public:
    ~SessionIntf() override;

    virtual std::string getSessionId() const = 0;
    virtual std::string getSessionName() const = 0;
    virtual std::string getSessionDescription() const = 0;
    // The peer's session id, asked from the peer (a two-way call); "Not Connected"
    // without asking when not paired.
    virtual std::string getRemoteSessionId() const = 0;
    // The text of the Ice connection to the peer, or "disconnected".
    virtual std::string getPeerAddress() const = 0;
    // Ends the pairing from this side.
    virtual void disconnect() = 0;
    // The peer has ended the pairing.
    virtual void disconnectRemoteSession() = 0;
    virtual bool isConnected() const = 0;
    // The link was last seen working.
    virtual bool isAlive() = 0;
    virtual bool isError() = 0;
    virtual int getErrorId() = 0;
    // Registers the session's servant on an adapter listening on endpoints (one
    // the session creates when it was given none); returns its one-way proxy.
    virtual Ice::ObjectPrx createServant(const std::string& endpoints, const std::string& adapterName,
                                         const std::string& identity) = 0;
    virtual void removeServant() = 0;
    // Enable and disable are mirrored to the peer while paired and alive.
    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual bool isEnabled() = 0;
    // Ice time-out in milliseconds (-1: none) for proxies and adapters made later.
    virtual void setTimeout(int milliseconds) = 0;
    virtual int getTimeout() const = 0;
    // The connection to the peer is an SSL connection.
    virtual bool isSecure() const = 0;
    virtual long long getBytesSent() const = 0;
    virtual long long getBytesReceived() const = 0;
    // Ends the session's use of Ice: disconnects and unregisters the servant.
    virtual void destroy() = 0;
};

typedef IceUtil::Handle<SessionIntf> SessionIntfPtr;

} // namespace ZyrCore
