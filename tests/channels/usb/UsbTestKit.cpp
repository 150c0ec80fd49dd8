/*
 * Tests speak to the USB core through this code: it builds the sender's messages byte by byte,
 * feeds them to a connection on a scripted device and collects what comes back over a loopback
 * channel. A request passes from a builder to the connection, and the answer passes from the
 * channel to the sender half's log, which the tests read by index. Since the log grows on another
 * thread, a marker message is sent and awaited before it is counted or cleared. The program's
 * allocation functions are replaced too, so that one chosen allocation can be made to fail.
 */
#include "UsbTestKit.h"

#include "DescriptorBuilder.h"
#include "Device.h"
#include "SysException.h"
#include "UsbManager.h"
#include "UsbProtocolMsg.h"
#include "UsbWire.h"
#include "WaitUntil.h"

#include <IceUtil/UUID.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <new>
#include <stdexcept>

using namespace UsbWire;

namespace UsbTestKit {

namespace {

// The USB programs' tests reach the driver's files at their fixed paths: where
// the fake driver cannot be made (no mount namespace of the program's own),
// they are skipped, each with the reason.
class FakeDriverFolders final : public ::testing::Environment
{
public:
    // A skip raised in a global environment's SetUp makes googletest skip all tests of the
    // program, so the single tests need no check of their own.
    void SetUp() override
    {
        const std::string unavailable = FakeUsb::FakeUsbDriver::unavailable();
        if (!unavailable.empty())
            GTEST_SKIP() << unavailable;
    }
};

::testing::Environment* const g_fakeDriverFolders = ::testing::AddGlobalTestEnvironment(new FakeDriverFolders);

} // namespace

namespace {

// The messages the kit sends itself to see that everything sent before has
// arrived: USB messages (type 4, which the USB core never sends) with a
// sequence number of this form.
const std::uint32_t FlushMark = 0x7e570000;

// The exact size and the type are checked first, then the upper half of the sequence number; the
// lower 16 bits are the running count. For example, 0x7e570003 masked with 0xffff0000 gives
// FlushMark.
bool isFlush(const Bytes& message)
{
    return message.size() == HeaderSize && get(message, MsgTypeAt, 4) == UsbMessage &&
           (get(message, SequenceNumAt, 4) & 0xffff0000u) == FlushMark;
}

} // namespace

// Serialize=1 makes Ice dispatch the requests of one connection one after another. The log
// therefore has the order of sending, which flush relies on.
PairedChannel::PairedChannel()
    : m_senderIce(TestSupport::Transport::Tcp, {"Ice.ThreadPool.Server.Serialize=1"})
{
    m_senderAdapter =
        m_senderIce.get()->createObjectAdapterWithEndpoints("TestSender", m_senderIce.loopbackEndpoints());
    // Ice dispatches no request to the adapter's servants before it is activated, so this comes
    // before the session connects.
    m_senderAdapter->activate();
    m_senderHalf = TestPeer::SenderUsbDevice::create(m_senderIce.get(), m_senderAdapter, m_senderState);
    const Ice::ObjectPrx half = m_senderHalf->createServant("", "TestSender", IceUtil::generateUUID());
    m_session = ZyrUsb::PhysicalUsbDeviceSessionIce::create(m_receiverIce.get(), nullptr);
    // An Ice proxy belongs to the communicator that made it. Turning it into a string and back
    // binds it to the receiver's communicator, so the calls go over loopback like those between
    // two programs. The unchecked cast makes no remote call.
    m_session->connect(ZyrCore::SessionIceIntfPrx::uncheckedCast(m_receiverIce.get()->stringToProxy(half->ice_toString())),
                       nullptr, "", "UsbTest", "usb");
    // This is an EXPECT because googletest's ASSERT macros return from the function, which a
    // constructor does not allow.
    EXPECT_TRUE(waitUntil([this] { return m_senderHalf->isConnected(); })) << "the sender's half was not paired";
}

PairedChannel::~PairedChannel()
{
    // Both ends are destroyed and released in the body, while both communicators still exist; the
    // members are destroyed only after it.
    m_session->destroy();
    m_session = nullptr;
    m_senderHalf->destroy();
    m_senderHalf = nullptr;
}

// Filters a view of the log, which itself is never shortened here: flush marks are dropped first,
// then the first m_cleared of the remaining messages. With five real messages logged and m_cleared
// at 3, the last two are returned. It does not wait, so messages still on their way are missing.
std::vector<Bytes> PairedChannel::received()
{
    std::vector<Bytes> messages;
    for (const TestPeer::RecordedCall& call : m_senderState.log.calls("Usb.SendMsg"))
        if (!isFlush(call.bytes))
            messages.push_back(call.bytes);
    messages.erase(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(std::min(m_cleared, messages.size())));
    return messages;
}

// Relies on order: once the mark is in the log, everything sent before it is there as well. A mark
// that does not arrive is a test failure, but the caller goes on.
void PairedChannel::flush()
{
    Bytes mark(HeaderSize, 0);
    put(mark, MsgSizeAt, 4, HeaderSize);
    put(mark, VersionAt, 4, 1);
    put(mark, MsgTypeAt, 4, UsbMessage);
    // The count is raised before use, so the first mark is 0x7e570001. The number has to differ
    // from mark to mark, or the wait below would be satisfied by an earlier one; it repeats after
    // 65536 flushes of the same channel.
    put(mark, SequenceNumAt, 4, FlushMark | (++m_flushes & 0xffffu));
    UsbProtocolMsg message(mark.data(), mark.size());
    channel().SendMsg(message);
    EXPECT_TRUE(waitUntil([&] {
        for (const TestPeer::RecordedCall& call : m_senderState.log.calls("Usb.SendMsg"))
            if (call.bytes == mark)
                return true;
        return false;
    })) << "the sender's half did not get what was sent";
}

std::vector<Bytes> PairedChannel::messages()
{
    flush();
    return received();
}

// Each call costs a flush, that is one more message through the channel, though marks are not
// counted.
std::size_t PairedChannel::count()
{
    return messages().size();
}

// Polls without a flush, since the awaited message may not have been sent yet when the wait
// begins. The index counts from the last clear and leaves out flush marks.
Bytes PairedChannel::waitForMessage(std::size_t index)
{
    std::vector<Bytes> messages;
    if (!waitUntil([&] {
            messages = received();
            return messages.size() > index;
        }))
        return {};
    return messages[index];
}

// The flush comes first so that messages on their way are forgotten too and do not turn up later
// as new ones. received() already leaves out the cleared ones, hence the addition: 3 cleared
// before and 2 new make 5.
void PairedChannel::clear()
{
    flush();
    m_cleared += received().size();
}

namespace {

// The allocation failure failAllocation arms: the size and the thread, while armed.
std::mutex g_allocationMutex;
// While this is false, allocationFails returns before it looks at the mutex or the other two
// variables, so allocations made during static initialization do not depend on them.
std::atomic<bool> g_allocationArmed{false};
std::size_t g_failingSize = 0;
std::thread::id g_failingThread;

// Called for every allocation of the program, so the usual case costs one atomic load and no lock.
// When it is armed, the answer is decided under the mutex.
bool allocationFails(std::size_t size)
{
    if (!g_allocationArmed.load(std::memory_order_acquire))
        return false;
    std::lock_guard<std::mutex> lock(g_allocationMutex);
    // The flag is read again under the lock, because another thread may have used up or rearmed
    // the failure since the first look.
    if (!g_allocationArmed.load(std::memory_order_relaxed) || size != g_failingSize ||
        std::this_thread::get_id() != g_failingThread)
        return false;
    // Disarming before the answer makes the failure happen once; the next allocation of the same
    // size on that thread succeeds.
    g_allocationArmed.store(false, std::memory_order_release);
    return true;
}

} // namespace

// Size and thread are stored before the flag is raised, so whoever sees the flag finds them
// complete. Arming again before the failure has struck replaces the earlier size and thread.
void failAllocation(std::size_t size, std::thread::id on)
{
    std::lock_guard<std::mutex> lock(g_allocationMutex);
    g_failingSize = size;
    g_failingThread = on;
    g_allocationArmed.store(true, std::memory_order_release);
}

// Bytes past the end read as zero, so a missing or short reply makes a comparison fail instead of
// reading outside the vector. The bytes 0x34 0x12 read with size 4 at offset 0 give 0x1234. Size
// may be at most 8, the width of the result.
std::uint64_t get(const Bytes& bytes, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size && at + i < bytes.size(); ++i)
        value |= std::uint64_t(bytes[at + i]) << (8 * i);
    return value;
}

// Unlike get, this throws std::out_of_range when the field does not fit, so a badly built message
// ends the test. Higher bits are dropped: 0x12345 written with size 2 leaves the bytes 0x45 0x23.
void put(Bytes& bytes, std::size_t at, std::size_t size, std::uint64_t value)
{
    for (std::size_t i = 0; i < size; ++i)
        bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t urb(const Bytes& bytes, std::size_t at, std::size_t size)
{
    return get(bytes, UrbAt + at, size);
}

void putUrb(Bytes& bytes, std::size_t at, std::size_t size, std::uint64_t value)
{
    put(bytes, UrbAt + at, size, value);
}

// The size field counts the whole message including the trailing bytes, whereas the URB's Length
// counts the URB alone. Builders and tests change single fields afterwards, so inconsistent
// requests are made by overwriting a good one.
Bytes wdmRequest(std::uint32_t sequence, std::uint32_t devnum, std::uint16_t function, std::size_t urbLength,
                 std::size_t trailing)
{
    Bytes bytes(UrbAt + urbLength + trailing, 0);
    put(bytes, MsgSizeAt, 4, bytes.size());
    put(bytes, VersionAt, 4, 1);
    put(bytes, MsgTypeAt, 4, WdmMessage);
    put(bytes, SequenceNumAt, 4, sequence);
    put(bytes, WdmDeviceNumAt, 4, devnum);
    putUrb(bytes, Urb::Length, 2, urbLength);
    putUrb(bytes, Urb::Function, 2, function);
    return bytes;
}

// The size is the caller's choice so that cut messages can be made. It must at least hold the
// header, as put throws otherwise.
Bytes controlMessage(std::uint32_t code, std::uint32_t devnum, std::size_t size)
{
    Bytes bytes(size, 0);
    put(bytes, MsgSizeAt, 4, size);
    put(bytes, VersionAt, 4, 1);
    put(bytes, MsgTypeAt, 4, ControlMessage);
    put(bytes, SequenceNumAt, 4, 7);
    // Each field is written only if it fits whole; a shorter message simply ends before it.
    if (size >= ControlCodeAt + 4)
        put(bytes, ControlCodeAt, 4, code);
    if (size >= ControlDeviceNumAt + 4)
        put(bytes, ControlDeviceNumAt, 4, devnum);
    return bytes;
}

// Goes over the interfaces twice, first to find the URB length and then to fill the records at the
// same steps. The two sums must stay alike, or the descriptor would overlap the records.
Bytes selectConfiguration(std::uint32_t sequence, std::uint32_t devnum, std::uint8_t value,
                          const std::vector<InterfaceChoice>& interfaces)
{
    std::size_t urbLength = Urb::ConfigurationInterfaces;
    for (const InterfaceChoice& choice : interfaces)
        urbLength += InterfaceRecordHead + PipeRecordSize * choice.pipes;
    Bytes bytes = wdmRequest(sequence, devnum, SelectConfiguration, urbLength, 9);
    std::size_t at = Urb::ConfigurationInterfaces;
    for (const InterfaceChoice& choice : interfaces) {
        // A record reserves room for its pipe entries: with 2 pipes it is 24 + 2 * 32 = 88 bytes
        // long. The pipe count and the entries stay zero in the request; the reply carries them.
        putUrb(bytes, at, 2, InterfaceRecordHead + PipeRecordSize * choice.pipes);
        putUrb(bytes, at + 2, 1, choice.number);
        putUrb(bytes, at + 3, 1, choice.alternate);
        at += InterfaceRecordHead + PipeRecordSize * choice.pipes;
    }
    // The descriptor is named by its offset from the start of the URB. It lies directly behind the
    // URB, so that offset equals the URB length.
    putUrb(bytes, Urb::ConfigurationDescriptor, 8, urbLength);
    // The nine bytes of a standard configuration descriptor. Only the configuration value varies;
    // the total length is zero and the interface count 2, whatever interfaces were asked for.
    const Bytes descriptor{9, 2, 0, 0, 2, value, 0, 0x80, 50};
    std::copy(descriptor.begin(), descriptor.end(), bytes.begin() + static_cast<long>(UrbAt + urbLength));
    return bytes;
}

Bytes selectInterface(std::uint32_t sequence, std::uint32_t devnum, InterfaceChoice choice)
{
    const std::size_t record = InterfaceRecordHead + PipeRecordSize * choice.pipes;
    Bytes bytes = wdmRequest(sequence, devnum, SelectInterface, Urb::SelectInterfaceRecord + record);
    putUrb(bytes, Urb::SelectInterfaceRecord, 2, record);
    putUrb(bytes, Urb::SelectInterfaceRecord + 2, 1, choice.number);
    putUrb(bytes, Urb::SelectInterfaceRecord + 3, 1, choice.alternate);
    return bytes;
}

// The length field is taken as given and not compared with outData, so a test can make the two
// disagree.
Bytes bulkRequest(std::uint32_t sequence, std::uint32_t devnum, std::uint64_t pipe, bool in, std::uint32_t length,
                  const Bytes& outData)
{
    Bytes bytes = wdmRequest(sequence, devnum, BulkOrInterruptTransfer, Urb::BulkTransferSize, outData.size());
    putUrb(bytes, Urb::PipeHandle, 8, pipe);
    putUrb(bytes, Urb::TransferFlags, 8, in ? TransferDirectionIn : 0);
    putUrb(bytes, Urb::TransferBufferLength, 8, length);
    if (!outData.empty()) {
        // The buffer field is an offset from the URB's start; without data it stays zero.
        putUrb(bytes, Urb::TransferBuffer, 8, Urb::BulkTransferSize);
        std::copy(outData.begin(), outData.end(), bytes.begin() + static_cast<long>(UrbAt + Urb::BulkTransferSize));
    }
    return bytes;
}

// An OUT request gets length bytes of data behind the URB, an IN request none. Packet offsets and
// lengths are written as given, without a check against length.
Bytes isoRequest(std::uint32_t sequence, std::uint32_t devnum, std::uint64_t pipe, bool in, std::uint32_t length,
                 const std::vector<std::pair<std::uint32_t, std::uint32_t>>& packets, std::uint64_t flags)
{
    const std::size_t urbLength = Urb::IsoPackets + Urb::IsoPacketSize * packets.size();
    Bytes bytes = wdmRequest(sequence, devnum, IsochTransfer, urbLength, in ? 0 : length);
    putUrb(bytes, Urb::PipeHandle, 8, pipe);
    putUrb(bytes, Urb::TransferFlags, 8, flags | (in ? TransferDirectionIn : 0));
    putUrb(bytes, Urb::TransferBufferLength, 8, length);
    putUrb(bytes, Urb::TransferBuffer, 8, urbLength);
    putUrb(bytes, Urb::StartFrame, 8, 77);
    putUrb(bytes, Urb::NumberOfPackets, 8, packets.size());
    for (std::size_t i = 0; i < packets.size(); ++i) {
        putUrb(bytes, Urb::IsoPackets + i * Urb::IsoPacketSize + Urb::IsoPacketOffset, 8, packets[i].first);
        putUrb(bytes, Urb::IsoPackets + i * Urb::IsoPacketSize + Urb::IsoPacketLength, 8, packets[i].second);
    }
    // The data counts upwards and starts again at 0 after 255, so data taken from a wrong offset
    // can be recognized.
    for (std::uint32_t i = 0; !in && i < length; ++i)
        bytes[UrbAt + urbLength + i] = static_cast<std::uint8_t>(i);
    return bytes;
}

Bytes controlRequest(std::uint32_t sequence, std::uint32_t devnum, std::uint16_t function, std::uint64_t flags,
                     std::uint32_t length, const Bytes& outData)
{
    Bytes bytes = wdmRequest(sequence, devnum, function, Urb::ControlTransferSize, outData.size());
    putUrb(bytes, Urb::PipeHandle, 8, DefaultPipeHandle);
    putUrb(bytes, Urb::TransferFlags, 8, flags);
    putUrb(bytes, Urb::TransferBufferLength, 8, length);
    if (!outData.empty()) {
        putUrb(bytes, Urb::TransferBuffer, 8, Urb::ControlTransferSize);
        // This position is counted from the start of the message and the TransferBuffer offset
        // from the start of the URB; both have to name the first byte behind the URB.
        std::copy(outData.begin(), outData.end(), bytes.begin() + static_cast<long>(ControlReplySize));
    }
    return bytes;
}

FakeUsb::DeviceScript testDevice(const std::string& flags)
{
    FakeUsb::DeviceScript script;
    script.deviceDescriptor = FakeUsb::deviceDescriptor(0x046d, 0xc52b, 1);
    // The order of the calls is the order in the descriptor: endpoints belong to the interface
    // before them, and the HID descriptor stands between its interface and the endpoint.
    script.configurations.push_back(FakeUsb::ConfigurationBuilder(1)
                                        .interface(0, 0)
                                        .endpoint(0x81, 2, 512)
                                        .endpoint(0x02, 2, 512)
                                        .interface(0, 1)
                                        .endpoint(0x83, 1, 1024, 1)
                                        .endpoint(0x04, 1, 1024, 1)
                                        .interface(1, 0, 3, 1, 1)
                                        .raw({9, 0x21, 0x11, 0x01, 0, 1, 0x22, 0x3f, 0})
                                        .endpoint(0x85, 3, 8, 10)
                                        .build());
    script.flags = flags;
    return script;
}

// Walks the interface records by their length fields and compares the endpoint address of each
// pipe entry. If none matches, the test is marked failed and 0 returned.
std::uint64_t pipeHandle(const Bytes& reply, std::uint8_t endpoint)
{
    // The end comes from the URB's own Length, so the configuration descriptor behind the URB is
    // not taken for a record.
    const std::size_t end = UrbAt + get(reply, UrbAt + Urb::Length, 2);
    for (std::size_t at = UrbAt + Urb::ConfigurationInterfaces; at + InterfaceRecordHead <= end;) {
        const std::size_t length = get(reply, at, 2);
        const std::size_t pipes = get(reply, at + 16, 8);
        for (std::size_t i = 0; i < pipes; ++i) {
            const std::size_t pipe = at + InterfaceRecordHead + i * PipeRecordSize;
            if (get(reply, pipe + 2, 1) == endpoint)
                return get(reply, pipe + 8, 8);
        }
        // A record of length zero would keep the loop at the same place forever.
        if (length == 0)
            break;
        at += length;
    }
    ADD_FAILURE() << "no pipe for endpoint " << int(endpoint);
    return 0;
}

// The members are made in the order of their declaration: the driver and its device first, then
// the channel, then the connection that uses it. The notice is counted and cleared here, so a test
// starts with an empty view.
DeviceFixture::DeviceFixture() : fake(driver.plug(3, testDevice())), connection(new Connection(channel.channel()))
{
    connection->add_device(path);
    EXPECT_EQ(channel.count(), 1u) << "the arrival notice";
    channel.clear();
}

// The connection goes first, while the channel it sends through and the fake device still exist.
DeviceFixture::~DeviceFixture()
{
    connection.reset();
}

void DeviceFixture::send(const Bytes& message)
{
    connection->dispatch(new UsbProtocolMsg(message.data(), message.size()));
}

// The count is taken before sending, otherwise a quick reply would already be included and the
// wait would be for a second one. With two messages present, the reply is the one at index 2. Its
// sequence number is not checked here.
Bytes DeviceFixture::exchange(const Bytes& message)
{
    const std::size_t before = channel.count();
    send(message);
    return channel.waitForMessage(before);
}

// The pipe numbers match the test device: two endpoints in interface 0 alternate 0 and one in
// interface 1. The replies need that room for their pipe entries.
Bytes DeviceFixture::configure()
{
    return exchange(selectConfiguration(nextSequence++, 3, 1, {{0, 0, 2}, {1, 0, 1}}));
}

Device* DeviceFixture::device()
{
    // No lock: nothing adds or removes devices while a test looks.
    return connection->get_device(3);
}

SessionStandIn::SessionStandIn(std::string sessionId) : m_sessionId(std::move(sessionId))
{
    UsbManager* manager = UsbManager::Instance();
    // A direct connection runs the slot on the thread that emits the signal, so no event loop is
    // needed; this is why the notices are kept under a mutex. The notice is recorded before the
    // manager is called.
    QObject::connect(manager, &UsbManager::UsbDeviceConnected, &m_context,
                     [this, manager](std::string& path) {
                         record("+" + path);
                         if (!m_sessionId.empty())
                             manager->AddDevice(path, m_sessionId);
                     },
                     Qt::DirectConnection);
    QObject::connect(manager, &UsbManager::UsbDeviceDisconnected, &m_context,
                     [this, manager](std::string& path) {
                         record("-" + path);
                         if (!m_sessionId.empty())
                             manager->RemoveDevice(path);
                     },
                     Qt::DirectConnection);
}

// Returns a copy made under the lock, so the caller can go through it while further notices
// arrive.
std::vector<std::string> SessionStandIn::notices() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notices;
}

void SessionStandIn::record(const std::string& notice)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_notices.push_back(notice);
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    return TestSupport::waitUntil(condition, limit);
}

} // namespace UsbTestKit

// The test program's allocation functions: the C allocator, with the failure
// failAllocation arms. Every form that is not over-aligned is replaced, so that
// what one allocates another frees (the address sanitizer checks that).
void* operator new(std::size_t size)
{
    // Asked before malloc, so a failure that was armed leaves nothing to free.
    if (UsbTestKit::allocationFails(size))
        throw std::bad_alloc();
    // operator new must not return null, even for size zero, while malloc(0) may; one byte is
    // requested instead.
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    // Going through the single-object form lets failAllocation reach array allocations as well.
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // An armed failure thus shows up as a null pointer here, as callers of the nothrow form
    // expect.
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return ::operator new(size, std::nothrow);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    // The size is not needed, since free finds the block by its address.
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
