#pragma once

#include "Connection.h"
#include "FakeUsbDriver.h"
#include "Channel.h"
#include "PhysicalUsbDeviceSessionIce.h"
#include "SenderState.h"
#include "SenderUsbDevice.h"
#include "TestCommunicator.h"
#include "UsbProtocolMsg.h"

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the USB tests share: the channel of a USB device session paired with
// the test sender, builders of the sender's messages, a scripted device and a
// fixture that lends it to one connection.
namespace UsbTestKit {

using Bytes = std::vector<std::uint8_t>;

// The channel of a real USB device session, paired on loopback with the test
// sender's half of it (TestPeer::SenderUsbDevice), which records every message
// the USB core sends through the channel. Being a channel, it is registered
// with the USB manager under the session id from the start. Made before
// anything asks for the USB manager (after the fake driver), destroyed before it.
// Threads: the test's; what the USB core sends arrives on the sender's one
// dispatch thread, in the order the session sent it.
class PairedChannel final
{
public:
    PairedChannel();
    ~PairedChannel();
    PairedChannel(const PairedChannel&) = delete;
    PairedChannel& operator=(const PairedChannel&) = delete;

    Channel& channel() { return *m_session->m_channel; }
    const ZyrUsb::PhysicalUsbDeviceSessionIcePtr& session() const { return m_session; }
    std::string& get_identity() { return channel().get_identity(); }

    // What reached the sender so far, oldest first: every message sent before
    // the call (on any thread) has arrived by then.
    std::vector<Bytes> messages();
    std::size_t count();
    // The message with that index, waiting up to 5 s for it; empty when none came.
    Bytes waitForMessage(std::size_t index);
    // Forgets what reached the sender so far.
    void clear();
    // The reply with that sequence number, waiting up to 5 s for it; empty when none came.
    Bytes waitForReply(std::uint32_t sequence) { return m_senderHalf->waitForReply(sequence); }

private:
    // Sends a message of its own through the channel and waits for it: the
    // session sends in order, and the sender handles one message at a time.
    void flush();
    std::vector<Bytes> received();

    TestSupport::TestCommunicator m_senderIce;
    Ice::ObjectAdapterPtr m_senderAdapter;
    TestPeer::SenderState m_senderState;
    TestPeer::SenderUsbDevicePtr m_senderHalf;
    TestSupport::TestCommunicator m_receiverIce;
    ZyrUsb::PhysicalUsbDeviceSessionIcePtr m_session;
    std::uint32_t m_flushes = 0;
    std::size_t m_cleared = 0;
};

// The next allocation of exactly size bytes through operator new on the
// thread on fails with std::bad_alloc, once: the way a send of the USB core can
// fail (the channel copies the message before sending).
void failAllocation(std::size_t size, std::thread::id on);

// Little-endian reads and writes in a message, at message offsets and at URB offsets.
std::uint64_t get(const Bytes& bytes, std::size_t at, std::size_t size);
void put(Bytes& bytes, std::size_t at, std::size_t size, std::uint64_t value);
std::uint64_t urb(const Bytes& bytes, std::size_t at, std::size_t size);
void putUrb(Bytes& bytes, std::size_t at, std::size_t size, std::uint64_t value);

// A WDM request: header, device number and a URB of urbLength bytes (Length and
// Function set, the rest zero), followed by trailing zero bytes.
Bytes wdmRequest(std::uint32_t sequence, std::uint32_t devnum, std::uint16_t function, std::size_t urbLength,
                 std::size_t trailing = 0);
// A control message with its code and device number, size bytes long.
Bytes controlMessage(std::uint32_t code, std::uint32_t devnum, std::size_t size);
// A select-configuration request with one interface record per (number,
// alternate, pipes) entry and the configuration descriptor after them.
struct InterfaceChoice
{
    std::uint8_t number;
    std::uint8_t alternate;
    std::uint8_t pipes;
};
Bytes selectConfiguration(std::uint32_t sequence, std::uint32_t devnum, std::uint8_t value,
                          const std::vector<InterfaceChoice>& interfaces);
Bytes selectInterface(std::uint32_t sequence, std::uint32_t devnum, InterfaceChoice choice);
// A bulk or interrupt transfer; OUT data follows the URB.
Bytes bulkRequest(std::uint32_t sequence, std::uint32_t devnum, std::uint64_t pipe, bool in, std::uint32_t length,
                  const Bytes& outData = {});
// An isochronous transfer with packets of the given offsets and lengths.
Bytes isoRequest(std::uint32_t sequence, std::uint32_t devnum, std::uint64_t pipe, bool in, std::uint32_t length,
                 const std::vector<std::pair<std::uint32_t, std::uint32_t>>& packets, std::uint64_t flags = 0);
// A control-type request (URB length 148) with setup fields set by the caller.
Bytes controlRequest(std::uint32_t sequence, std::uint32_t devnum, std::uint16_t function, std::uint64_t flags,
                     std::uint32_t length, const Bytes& outData = {});

// The test device: vendor 0x046d, product 0xc52b, one configuration (value 1).
// Interface 0 alternate 0: bulk IN 0x81 and bulk OUT 0x02 (512 bytes);
// alternate 1: isochronous IN 0x83 and OUT 0x04 (1024 bytes). Interface 1
// (HID, with its class descriptor): interrupt IN 0x85 (8 bytes, interval 10).
FakeUsb::DeviceScript testDevice(const std::string& flags = "0");

// The pipe handle of an endpoint in a select-configuration reply.
std::uint64_t pipeHandle(const Bytes& reply, std::uint8_t endpoint);

// A fake driver with the test device plugged in as number 3 and lent to one
// connection of a paired channel (not the USB manager's own connection for
// it); the arrival notice is consumed.
class DeviceFixture
{
public:
    DeviceFixture();
    ~DeviceFixture();

    // Hands bytes to the connection as the sender's message.
    void send(const Bytes& message);
    // Sends and returns the one reply (empty when none came within 5 s).
    Bytes exchange(const Bytes& message);
    // Selects configuration 1 with interface 0 alternate 0 and interface 1; returns the reply.
    Bytes configure();
    Device* device();

    FakeUsb::FakeUsbDriver driver;
    FakeUsb::FakeUsbDevice& fake;
    std::string path = FakeUsb::FakeUsbDriver::nodePath(3); // the device's node
    PairedChannel channel;
    std::unique_ptr<Connection> connection;
    std::uint32_t nextSequence = 100;
};

// Listens to the USB manager's signals as a receiver session does: records
// each notice ("+path" or "-path") and, given a session id, answers with
// AddDevice and RemoveDevice.
class SessionStandIn
{
public:
    explicit SessionStandIn(std::string sessionId = "");
    std::vector<std::string> notices() const;

private:
    void record(const std::string& notice);

    std::string m_sessionId;
    QObject m_context;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_notices;
};

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(5));

} // namespace UsbTestKit
