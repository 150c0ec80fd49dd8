/*
 * Sends and prints the null device's greeting. create() joins the session to its servant; outgoing
 * greetings use the remote one-way proxy, and incoming ones reach printHelloWorld() through that
 * servant. Both operations print an Ice failure by its type name and rethrow it, so the caller
 * still sees it.
 */
#include "NullPhysicalDeviceSessionIce.h"

#include "NullPhysicalDeviceSessionIceImpl.h"

#include <NullVirtualDeviceSessionIceIntf.h>

#include <iostream>

namespace ZyrCore {

namespace {

// The Ice type name of an exception, without the leading "::".
std::string iceName(const IceUtil::Exception& e)
{
    // For example "::Ice::TimeoutException" gives "Ice::TimeoutException"; an id without the
    // prefix is returned unchanged.
    const std::string id = e.ice_id();
    return id.compare(0, 2, "::") == 0 ? id.substr(2) : id;
}

} // namespace

NullPhysicalDeviceSessionIntf::~NullPhysicalDeviceSessionIntf() = default;

NullPhysicalDeviceSessionIcePtr NullPhysicalDeviceSessionIce::create(const Ice::CommunicatorPtr& communicator,
                                                                     const Ice::ObjectAdapterPtr& adapter)
{
    NullPhysicalDeviceSessionIcePtr session = new NullPhysicalDeviceSessionIce(communicator, adapter);
    // Session and servant now hold handles to each other, so neither is freed until
    // removeServant() or destroy() drops the servant.
    session->setServant(new NullPhysicalDeviceSessionIceImpl(session));
    return session;
}

NullPhysicalDeviceSessionIce::NullPhysicalDeviceSessionIce(const Ice::CommunicatorPtr& communicator,
                                                           const Ice::ObjectAdapterPtr& adapter)
    : DeviceSessionIce(communicator, adapter)
{
}

NullPhysicalDeviceSessionIce::~NullPhysicalDeviceSessionIce() = default;

void NullPhysicalDeviceSessionIce::helloWorld() const
{
    try {
        IceUtil::Mutex::Lock deviceLock(m_deviceMutex);
        NullVirtualDeviceSessionIceIntfPrx peer;
        {
            // Held only while the proxy is copied, so the call itself runs without the session
            // mutex. When unpaired or disabled, peer stays null and nothing is sent.
            IceUtil::RecMutex::Lock sessionLock(m_mutex);
            if (m_isConnected && m_isEnabled)
                peer = NullVirtualDeviceSessionIceIntfPrx::uncheckedCast(m_remoteOnewayPrx);
        }
        if (peer)
            peer->helloWorld();
    } catch (const IceUtil::Exception& e) {
        std::cout << "NullPhysicalDeviceSessionIce::helloWorld() " << iceName(e) << std::endl;
        throw;
    }
}

void NullPhysicalDeviceSessionIce::printHelloWorld() const
{
    try {
        IceUtil::Mutex::Lock deviceLock(m_deviceMutex);
        std::cout << "NullPhysicalDeviceSessionIce::helloWorld(): Hello World!" << std::endl;
    } catch (const IceUtil::Exception& e) {
        std::cout << "NullPhysicalDeviceSessionIce::printHelloWorld() " << iceName(e) << std::endl;
        throw;
    }
}

} // namespace ZyrCore
