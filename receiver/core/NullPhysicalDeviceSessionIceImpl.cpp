/*
 * Turns the sender's greeting request into a local printHelloWorld(); calling the session's
 * helloWorld() here would send a greeting back instead.
 */
#include "NullPhysicalDeviceSessionIceImpl.h"

namespace ZyrCore {

NullPhysicalDeviceSessionIceImpl::NullPhysicalDeviceSessionIceImpl(const NullPhysicalDeviceSessionIntfPtr& session)
    : DeviceSessionIceImpl(session), m_nullSession(session)
{
}

NullPhysicalDeviceSessionIceImpl::~NullPhysicalDeviceSessionIceImpl() = default;

void NullPhysicalDeviceSessionIceImpl::helloWorld(const Ice::Current&)
{
    m_nullSession->printHelloWorld();
}

} // namespace ZyrCore
