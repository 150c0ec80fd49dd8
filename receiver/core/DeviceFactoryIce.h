#pragma once

#include "DeviceFactoryIntf.h"
#include "SessionIce.h"

#include <string>
#include <vector>

namespace ZyrCore {

// A session object that owns device sessions: it pairs once with the peer's
// factory, keeps the device kinds it offers, every device session created through
// it and the subset that has a counterpart at the peer, counts as alive only
// while every connected device session is alive, sums their traffic, removes a
// device session by its id and takes all of them down, in creation order, before
// itself. The derived factory fills the kinds in its constructor and enters each
// device session it creates (addDeviceSession, then addPairedDeviceSession once
// the peer has made the counterpart).
// Threads: owner threads and the peer's dispatch threads; everything is guarded by
// the session mutex, which is held while device sessions are called (lock order:
// factory, then device session) and across the network calls of pairing and
// teardown.
class DeviceFactoryIce : public virtual DeviceFactoryIntf, public SessionIce
{
public:
    DeviceFactoryIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter);
    ~DeviceFactoryIce() override;

    // Pair with the peer factory; a second connect while connected does nothing.
    void connect(std::string remoteEndpoints, std::string remoteIdentity, Ice::ObjectAdapter* adapter,
                 std::string endpoints, std::string adapterName, std::string identity) override;
    void connect(SessionIceIntfPrx remoteSession, Ice::ObjectAdapterPtr adapter, std::string endpoints,
                 std::string adapterName, std::string identity) override;
    // Takes every device session down (creation order), then the factory's own
    // pairing. A device session that fails to go down ends it there: the failure
    // reaches the caller, that session and the ones after it stay listed and the
    // factory stays paired.
    void disconnect() override;
    bool isAlive() override;
    // Sums over the device sessions; the factory's own link is not counted.
    long long getBytesSent() const override;
    long long getBytesReceived() const override;

    const std::vector<DeviceSessionIntf::DeviceType>& getSupportedDeviceTypes() const override;
    // Drops the first device session with this id from the paired list, then
    // destroys the first one with this id and drops it from the device list. An
    // unknown id changes nothing. A failure is logged and thrown on: what was
    // dropped stays dropped, and a session whose destroy failed stays listed.
    void removeDeviceSession(const std::string& deviceSessionId) override;

protected:
    void addSupportedDeviceType(DeviceSessionIntf::DeviceType type);
    void addDeviceSession(const DeviceSessionIntfPtr& session);
    void addPairedDeviceSession(const DeviceSessionIntfPtr& session);
    // Whether this very session is in the device list.
    bool isListed(const DeviceSessionIntfPtr& session) const;

    std::vector<DeviceSessionIntf::DeviceType> m_supportedDeviceTypes;
    std::vector<DeviceSessionIntfPtr> m_deviceSessions;
    std::vector<DeviceSessionIntfPtr> m_pairedDeviceSessions;
};

typedef IceUtil::Handle<DeviceFactoryIce> DeviceFactoryIcePtr;

} // namespace ZyrCore
