#pragma once

#include "SenderState.h"

#include "DeviceSessionIce.h"

#include <stdexcept>
#include <string>

namespace TestPeer {

// Base of the sender's halves of the device channels: a device session of the
// session framework, paired passively (the receiver's half connects to it), that
// records every call it serves in the call log as "<kind>.<operation>" and sends
// what a test scripts to the receiver's half through its peer proxy. Its servant
// stands behind MissingOperations, so the script's missing operations are
// answered as an older sender would.
// Calls from the receiver arrive on the sender adapter's dispatch threads; the
// send operations of the derived classes run on the caller's thread, two-way, and
// throw std::runtime_error while the session is not paired.
class SenderDeviceSession : public ZyrCore::DeviceSessionIce
{
public:
    SenderDeviceSession(const Ice::CommunicatorPtr& communicator,
                        const Ice::ObjectAdapterPtr& adapter, SenderState& state,
                        const std::string& kind);
    ~SenderDeviceSession() override;

    // "Null", "KeybdMouse", "Speaker", "Mic", "Clipboard", "Usb".
    const std::string& kind() const { return m_kind; }
    void record(const std::string& operation, const std::string& arguments = std::string(),
                const Ice::ByteSeq& bytes = Ice::ByteSeq());

    // An audio format as the call log shows it: "channels,bits,rate".
    static std::string audioFormat(short channels, short bitsPerSample, int samplesPerSec);
    // A volume as the call log shows it: "0.500000", in whatever locale the program runs.
    static std::string volume(double level);

    // The one-way proxy of this half's own servant (null until it is paired).
    ZyrCore::SessionIceIntfPrx selfOnewayProxy() const;

protected:
    // Makes servant this session's servant, behind the script's missing
    // operations. Called once, by the derived class's create.
    void serve(const Ice::ObjectPtr& servant);

    // Takes the receiver's enable or disable as this half's state without telling
    // the receiver back: an echo would cross the receiver's next switch (one-way
    // calls on several dispatch threads may be served out of order) and the two
    // halves would then flip each other for ever.
    void takeSwitch(bool enabled);

    // The receiver's half, narrowed without a remote check.
    template <class Proxy> Proxy peer() const
    {
        const ZyrCore::SessionIceIntfPrx remote = getRemoteTwowayProxy();
        if (!remote)
            throw std::runtime_error(m_kind + " device session is not paired with the receiver");
        return Proxy::uncheckedCast(remote);
    }

private:
    SenderState& m_state;
    const std::string m_kind;
};

typedef IceUtil::Handle<SenderDeviceSession> SenderDeviceSessionPtr;

} // namespace TestPeer
