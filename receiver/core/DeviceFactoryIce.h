#pragma once

#include "DeviceFactoryIntf.h"
#include "SessionIce.h"

#include <exception>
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
    // pairing. A device session that fails to go down is logged and let go of all
    // the same; the first such failure is thrown after the teardown.
    void disconnect() override;
    bool isAlive() override;
    // Sums over the device sessions; the factory's own link is not counted.
    long long getBytesSent() const override;
    long long getBytesReceived() const override;

    const std::vector<DeviceSessionIntf::DeviceType>& getSupportedDeviceTypes() const override;
    // Drops the first device session with this id from both lists and destroys it.
    // The lists stay consistent when destroy fails: the session is let go of, the
    // failure is logged with its text and thrown on.
    void removeDeviceSession(const std::string& deviceSessionId) override;

    // Copies of the two lists, in order.
    std::vector<DeviceSessionIntfPtr> getDeviceSessions() const;
    std::vector<DeviceSessionIntfPtr> getPairedDeviceSessions() const;

protected:
    void addSupportedDeviceType(DeviceSessionIntf::DeviceType type);
    void addDeviceSession(const DeviceSessionIntfPtr& session);
    void addPairedDeviceSession(const DeviceSessionIntfPtr& session);
    // Removes this very session from both lists; no teardown.
    void forgetDeviceSession(const DeviceSessionIntfPtr& session);

    std::vector<DeviceSessionIntf::DeviceType> m_supportedDeviceTypes;
    std::vector<DeviceSessionIntfPtr> m_deviceSessions;
    std::vector<DeviceSessionIntfPtr> m_pairedDeviceSessions;

private:
    // Takes every device session down; the first failure, or null.
    std::exception_ptr removeAllDeviceSessions();
};

typedef IceUtil::Handle<DeviceFactoryIce> DeviceFactoryIcePtr;

} // namespace ZyrCore
