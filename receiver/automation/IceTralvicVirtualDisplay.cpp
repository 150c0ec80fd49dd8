#include "IceTralvicVirtualDisplay.h"

#include "ServantRegistration.h"
#include "IReceiverSession.h"

#include <ISenderDisplayIntf.h>

#include <limits>

namespace ZyrTralvic {

namespace {
// What the session leaves in an output it did not set (the sender was not reached).
const int Unset = std::numeric_limits<int>::min();
} // namespace

IceTralvicVirtualDisplay::IceTralvicVirtualDisplay(const boost::shared_ptr<Receiver::IReceiverSession>& session)
    : m_session(session)
{
}

void IceTralvicVirtualDisplay::throwIfNotConnected() const
{
    if (!m_session->isConnected())
        throw IIcePendingException();
}

void IceTralvicVirtualDisplay::Destroy(const Ice::Current& current)
{
    removeCalledServant(current, "IceTralvicVirtualDisplay");
}

void IceTralvicVirtualDisplay::GetResolution(int& width, int& height, const Ice::Current&)
{
    throwIfNotConnected();
    int w = Unset;
    int h = Unset;
    try {
        m_session->getDisplayResolution(&w, &h);
    } catch (...) {
        throw IIceFailedException();
    }
    // The session logs a sender it could not ask and sets nothing: never answer
    // with values nobody set.
    if (w == Unset || h == Unset)
        throw IIceFailedException();
    width = w;
    height = h;
}

void IceTralvicVirtualDisplay::SetResolution(int width, int height, const Ice::Current&)
{
    throwIfNotConnected();
    try {
        m_session->setDisplayResolution(m_session->x(), m_session->y(), width, height);
    } catch (const Sender::DisplayResolutionNotAuthorizedException&) {
        throw IIceNotAuthorizedException();
    } catch (...) {
        // Not supported by the sender, or anything else.
        throw IIceFailedException();
    }
}

} // namespace ZyrTralvic
