#pragma once

#include <IceTralvicTypeInfo.h>

#include <boost/shared_ptr.hpp>

namespace Receiver {
class IReceiverSession;
}

namespace ZyrTralvic {

// The size of the sender display of one receiver session, read and set by the
// controlling program: the servant of IIceVirtualDisplay. It shares ownership of
// the session with the session servant and the other virtual displays, so it keeps
// working (answering IIcePendingException) after the session's own automation
// object is gone. Automation dispatch thread; no state of its own.
class IceTralvicVirtualDisplay final : public IIceVirtualDisplay
{
public:
    explicit IceTralvicVirtualDisplay(const boost::shared_ptr<Receiver::IReceiverSession>& session);

    void Destroy(const Ice::Current& current) override;
    // IIcePendingException unless connected; the size the sender reports now, or
    // IIceFailedException when the sender could not be asked.
    void GetResolution(int& width, int& height, const Ice::Current&) override;
    // IIcePendingException unless connected; IIceNotAuthorizedException or
    // IIceFailedException when the sender refuses the size.
    void SetResolution(int width, int height, const Ice::Current&) override;

private:
    // IIcePendingException unless the session is connected; logs nothing.
    virtual void throwIfNotConnected() const;

    boost::shared_ptr<Receiver::IReceiverSession> m_session;
};

} // namespace ZyrTralvic
