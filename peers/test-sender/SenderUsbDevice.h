#pragma once

#include "SenderDeviceSession.h"
#include "UsbMessageReader.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace TestPeer {

// USB ("Usb"): the sender's side of USB redirection. Records every message of
// the receiver as "Usb.SendMsg" with its bytes and a description
// (UsbMessageReader::describe); keeps the hot-plug notices and the devices the
// receiver has lent and not taken back; keeps each reply by its sequence
// number, so a test sends a request and waits for its answer (exchange).
// Messages of the receiver arrive on the sender adapter's dispatch threads;
// tests call the rest from theirs.
class SenderUsbDevice final : public SenderDeviceSession
{
public:
    static IceUtil::Handle<SenderUsbDevice> create(const Ice::CommunicatorPtr& communicator,
                                                   const Ice::ObjectAdapterPtr& adapter,
                                                   SenderState& state);
    // Sends one message to the receiver's half, two-way.
    void sendMessage(const Ice::ByteSeq& message);
    // Sends a request and returns the receiver's reply with the request's
    // sequence number; empty when none came within limit.
    Ice::ByteSeq exchange(const Ice::ByteSeq& request,
                          std::chrono::milliseconds limit = std::chrono::seconds(5));
    // The reply with that sequence number, waiting up to limit; empty when none came.
    Ice::ByteSeq waitForReply(std::uint32_t sequence, std::chrono::milliseconds limit = std::chrono::seconds(5));

    // The notices so far, in arrival order.
    std::vector<UsbNotice> notices() const;
    // Waits until at least n notices have arrived; false on time-out.
    bool waitForNotices(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    // The device numbers announced and not removed since, in order of arrival.
    std::vector<std::uint32_t> devices() const;

    // Closes the connection to the receiver's half forcefully, without a word,
    // as a sender whose host vanished.
    void dropConnection();

    // A message of the receiver; called by the servant.
    void receive(const Ice::ByteSeq& message);

private:
    using SenderDeviceSession::SenderDeviceSession;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<UsbNotice> m_notices;
    std::vector<std::uint32_t> m_devices;
    std::map<std::uint32_t, Ice::ByteSeq> m_replies;
};

typedef IceUtil::Handle<SenderUsbDevice> SenderUsbDevicePtr;

} // namespace TestPeer
