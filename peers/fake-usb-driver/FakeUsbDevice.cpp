/*
 * Plays a USB driver's device file in memory. ioctl records each command and answers it from the
 * script, a set failure or the answer function. write takes in a transfer, which waits until
 * completeWaiting or complete fills the caller's buffers and queues a response; poll wakes for
 * that response and read hands it out. One mutex guards all the changing state, and the private
 * helpers that touch it expect the caller to hold it. Buffers are reached through the addresses in
 * the records, so they must stay valid until their transfer completes.
 */
#include "FakeUsbDevice.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace FakeUsb {

namespace {

// The records carry addresses as 64-bit integers. They are used directly, so they must belong to
// this process.
template <typename T>
T* pointer(std::uint64_t address)
{
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}

// The size of the fixed block behind a command's argument, used to copy it into the record. 0
// means that no block is copied, as for Register or an unknown request.
std::size_t blockSize(unsigned long request)
{
    switch (request) {
    case DriverAbi::GetDescriptor:
        return sizeof(DriverAbi::DescriptorBlock);
    case DriverAbi::ControlRead:
    case DriverAbi::ControlWrite:
    case DriverAbi::VendorClassRead:
    case DriverAbi::VendorClassWrite:
        return sizeof(DriverAbi::ControlBlock);
    case DriverAbi::SetConfiguration:
        return sizeof(DriverAbi::ConfigurationBlock);
    case DriverAbi::SetInterface:
        return sizeof(DriverAbi::InterfaceBlock);
    case DriverAbi::Feature:
        return sizeof(DriverAbi::FeatureBlock);
    case DriverAbi::PipeRequest:
        return sizeof(DriverAbi::PipeBlock);
    case DriverAbi::CancelTransfer:
        return sizeof(DriverAbi::CancelBlock);
    case DriverAbi::GetIsoFrame:
        return sizeof(DriverAbi::FrameBlock);
    default:
        return 0;
    }
}

bool isStandard(const std::uint8_t* setup)
{
    // Bits 5 and 6 of the first setup byte hold the request type, and zero is standard: 0x80
    // passes, while 0xC0 leaves 0x40 and does not.
    return (setup[0] & 0x60) == 0;
}

} // namespace

FakeUsbDevice::FakeUsbDevice(int deviceNumber, DeviceScript deviceScript)
    : number(deviceNumber), script(std::move(deviceScript))
{
}

void FakeUsbDevice::failCommand(unsigned long request, int err)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An err of 0 lifts an earlier failure, because ioctl passes over zero entries.
    m_failures[request] = err;
}

void FakeUsbDevice::failWrites(int err)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writeErr = err;
}

void FakeUsbDevice::answerControl(std::function<Reply(const std::uint8_t*, int)> answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answer = std::move(answer);
}

void FakeUsbDevice::queueInData(std::vector<std::uint8_t> data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inData.push_back(std::move(data));
    // The new data may be what a waiting bulk IN transfer lacks, so it is offered at once.
    completeWaiting();
}

void FakeUsbDevice::setAutoComplete(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Switching this on completes nothing by itself; transfers already waiting are looked at on
    // the next write, queueInData or setInstantIn.
    m_autoComplete = on;
}

void FakeUsbDevice::setInstantIn(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_instantIn = on;
    completeWaiting();
}

void FakeUsbDevice::setCompletionStatus(int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_completionStatus = status;
}

void FakeUsbDevice::setFrameNumber(int frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frame = frame;
}

// Drops the history but keeps the transfers still waiting, which can then be completed later.
// Responses not yet read stay queued too.
void FakeUsbDevice::forget()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commands.clear();
    std::vector<Transfer> waiting;
    for (Transfer& transfer : m_transfers)
        if (!transfer.completed)
            waiting.push_back(std::move(transfer));
    m_transfers.swap(waiting);
}

std::vector<Command> FakeUsbDevice::commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

std::vector<Command> FakeUsbDevice::commandsOf(unsigned long request) const
{
    std::vector<Command> found;
    // commands() locks and returns a copy, so the mutex must not be held here.
    for (const Command& command : commands())
        if (command.request == request)
            found.push_back(command);
    return found;
}

std::vector<Transfer> FakeUsbDevice::transfers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_transfers;
}

std::size_t FakeUsbDevice::pendingTransfers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t pending = 0;
    for (const Transfer& transfer : m_transfers)
        pending += !transfer.completed;
    return pending;
}

// Call with the mutex held. The pointer is good only until m_transfers changes. Completed
// transfers are passed over, so a sequence number can be used again.
Transfer* FakeUsbDevice::waitingTransfer(std::uint32_t sequence)
{
    for (Transfer& transfer : m_transfers)
        if (!transfer.completed && transfer.record.sequence == sequence)
            return &transfer;
    return nullptr;
}

bool FakeUsbDevice::completionsHandled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty queue is not enough, as the reader may still be working on the last response it
    // took. The flag falls when the reader comes back and finds nothing: after one completion, the
    // first read sets it and the second clears it.
    return m_completions.empty() && !m_readerHolds;
}

bool FakeUsbDevice::registered() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_registered;
}

bool FakeUsbDevice::unclaimed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_unclaimed;
}

// Copies the bytes, since the pointers are the caller's and may not outlive the call. The mutex
// must be held.
void FakeUsbDevice::record(unsigned long request, const void* block, std::size_t size, const void* data,
                           std::size_t dataSize)
{
    Command command;
    command.request = request;
    if (block && size)
        command.block.assign(static_cast<const std::uint8_t*>(block), static_cast<const std::uint8_t*>(block) + size);
    if (data && dataSize)
        command.data.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + dataSize);
    m_commands.push_back(std::move(command));
}

// The scripted bytes for a device descriptor (type 1, index 0 alone) or a configuration (type 2,
// by position in the script). Anything else gives an empty vector, which the callers turn into
// EPIPE.
std::vector<std::uint8_t> FakeUsbDevice::descriptor(int type, int index) const
{
    if (type == 1 && index == 0)
        return script.deviceDescriptor;
    if (type == 2 && index >= 0 && static_cast<std::size_t>(index) < script.configurations.size())
        return script.configurations[static_cast<std::size_t>(index)];
    return {};
}

int FakeUsbDevice::ioctl(unsigned long request, void* argument)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto* control = static_cast<const DriverAbi::ControlBlock*>(argument);
    const bool writing = request == DriverAbi::ControlWrite || request == DriverAbi::VendorClassWrite;
    // Recorded before the failure check and the switch, so refused and unknown commands show up
    // too, with the block as it was sent. The argument is read as a ControlBlock only for the two
    // writing requests; for the others it may be another type or null.
    record(request, argument, blockSize(request), writing ? pointer<const void>(control->data) : nullptr,
           writing && control->length > 0 ? static_cast<std::size_t>(control->length) : 0);
    const auto failure = m_failures.find(request);
    if (failure != m_failures.end() && failure->second) {
        errno = failure->second;
        return -1;
    }
    switch (request) {
    case DriverAbi::Register:
        m_registered = true;
        return 0;
    case DriverAbi::MarkUnclaimed:
        m_unclaimed = true;
        return 0;
    case DriverAbi::GetDescriptor:
        return serveDescriptor(*static_cast<DriverAbi::DescriptorBlock*>(argument));
    case DriverAbi::ControlRead:
    case DriverAbi::VendorClassRead:
        return serveRead(request, *static_cast<DriverAbi::ControlBlock*>(argument));
    case DriverAbi::GetIsoFrame:
        static_cast<DriverAbi::FrameBlock*>(argument)->frame = m_frame;
        return 0;
    case DriverAbi::ControlWrite:
    case DriverAbi::VendorClassWrite:
    case DriverAbi::SetConfiguration:
    case DriverAbi::SetInterface:
    case DriverAbi::Feature:
    case DriverAbi::PipeRequest:
    case DriverAbi::CancelTransfer:
        return 0;
    default:
        errno = ENOTTY;
        return -1;
    }
}

int FakeUsbDevice::serveDescriptor(DriverAbi::DescriptorBlock& block)
{
    const std::vector<std::uint8_t> bytes = descriptor(block.descriptorType, block.index);
    // A negative length must stop here: converted to size_t below, it would become huge and no
    // longer limit the copy.
    if (bytes.empty() || block.length < 0) {
        errno = EPIPE;
        return -1;
    }
    const std::size_t count = std::min(bytes.size(), static_cast<std::size_t>(block.length));
    // The answer goes directly behind the block, so the caller must provide room for the block
    // plus length bytes. With 18 bytes scripted and a length of 8, 8 are copied and reported.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&block) + sizeof block, bytes.data(), count);
    block.returned = static_cast<std::int32_t>(count);
    return static_cast<int>(count);
}

// Chooses the answer to a control read: descriptors come from the script and a status is two zero
// bytes, so the answer function is not asked for either. Without an answer function, other reads
// fail with EPIPE.
Reply FakeUsbDevice::answerRead(const std::uint8_t* setup, int length)
{
    if (isStandard(setup) && setup[1] == 6) { // GET_DESCRIPTOR
        // The value field is sent low byte first, so the index is in byte 2 and the type in byte
        // 3.
        std::vector<std::uint8_t> bytes = descriptor(setup[3], setup[2]);
        return bytes.empty() ? Reply{{}, EPIPE} : Reply{bytes, 0};
    }
    if (isStandard(setup) && setup[1] == 0) // GET_STATUS
        return Reply{{0, 0}, 0};
    // Runs with the mutex held: the function must not call this device's locking methods, or it
    // deadlocks.
    if (m_answer)
        return m_answer(setup, length);
    return Reply{{}, EPIPE};
}

int FakeUsbDevice::serveRead(unsigned long, DriverAbi::ControlBlock& block)
{
    if (block.length < 0) {
        errno = EINVAL;
        return -1;
    }
    const Reply reply = answerRead(block.setup, block.length);
    if (reply.err) {
        errno = reply.err;
        return -1;
    }
    const std::size_t count = std::min(reply.data.size(), static_cast<std::size_t>(block.length));
    // An empty reply may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count)
        std::memcpy(reinterpret_cast<std::uint8_t*>(&block) + sizeof block, reply.data.data(), count);
    block.transferred = static_cast<std::uint16_t>(count);
    return static_cast<int>(count);
}

ssize_t FakeUsbDevice::write(const void* buffer, std::size_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (size != sizeof(UsbDriverReq)) {
        errno = EINVAL;
        return -1;
    }
    // Checked before the transfer is stored, so a failed write leaves nothing in transfers() and
    // no response will follow it.
    if (m_writeErr) {
        errno = m_writeErr;
        return -1;
    }
    Transfer transfer;
    std::memcpy(&transfer.record, buffer, sizeof transfer.record);
    const UsbDriverReq& record = transfer.record;
    // Packet descriptions and OUT data are copied as submitted, because the caller may reuse its
    // memory after completion and completeLocked overwrites the packet results there.
    if (record.kind == DriverAbi::IsoTransfer && record.packets)
        transfer.frames.assign(pointer<UsbDriverIsoFrame>(record.frames),
                               pointer<UsbDriverIsoFrame>(record.frames) + record.packets);
    if (record.direction == 0 && record.bufferLength)
        transfer.outData.assign(pointer<std::uint8_t>(record.buffer),
                                pointer<std::uint8_t>(record.buffer) + record.bufferLength);
    m_transfers.push_back(std::move(transfer));
    // The transfer may thus complete before write returns, with its response already queued.
    completeWaiting();
    return static_cast<ssize_t>(size);
}

// Completes what can be completed, in the order submitted. A bulk IN transfer needs queued data
// unless instant IN is on; other kinds need nothing. With two bulk IN transfers waiting and one
// block queued, the first takes the block and the second goes on waiting.
void FakeUsbDevice::completeWaiting()
{
    if (!m_autoComplete)
        return;
    for (Transfer& waiting : m_transfers) {
        const UsbDriverReq& record = waiting.record;
        const bool bulkIn = record.kind == DriverAbi::BulkTransfer && record.direction == 1;
        if (waiting.completed || (bulkIn && m_inData.empty() && !m_instantIn))
            continue;
        // Worked out before completeLocked removes the block from the queue. A 64-byte block for a
        // 512-byte buffer gives 64; a bulk IN transfer completed without data reports its full
        // buffer length.
        const std::size_t actual = bulkIn && !m_inData.empty()
                                       ? std::min<std::size_t>(m_inData.front().size(), record.bufferLength)
                                       : record.bufferLength;
        completeLocked(waiting, m_completionStatus, static_cast<int>(actual), {});
    }
}

// Finishes one transfer: fills the caller's buffer, then the packet results, and queues the
// response last. It neither adds nor removes transfers, so completeWaiting can call it while going
// through the list.
void FakeUsbDevice::completeLocked(Transfer& transfer, int status, int actualLength,
                                   const std::vector<UsbDriverIsoFrame>& packetResults)
{
    const UsbDriverReq& record = transfer.record;
    if (record.direction == 1 && record.bufferLength) {
        // Starts as zeros, so a short or missing block leaves the rest of the buffer zero. One
        // block serves one transfer: what exceeds the buffer is dropped, not kept for the next.
        std::vector<std::uint8_t> data(record.bufferLength);
        if (!m_inData.empty()) {
            const std::vector<std::uint8_t>& queued = m_inData.front();
            std::memcpy(data.data(), queued.data(), std::min(queued.size(), data.size()));
            m_inData.pop_front();
        }
        std::memcpy(pointer<std::uint8_t>(record.buffer), data.data(), data.size());
    }
    int errors = 0;
    auto* frames = pointer<UsbDriverIsoFrame>(record.frames);
    for (std::uint32_t i = 0; record.kind == DriverAbi::IsoTransfer && i < record.packets; ++i) {
        // Packets without a given result count as fully transferred with status 0. With 8 packets
        // and 2 results, packets 2 to 7 are filled in this way.
        const bool given = i < packetResults.size();
        frames[i].transferred = given ? packetResults[i].transferred : frames[i].length;
        frames[i].status = given ? packetResults[i].status : 0;
        // Adds one for each packet with a nonzero status; the total goes into the response.
        errors += frames[i].status != 0;
    }
    transfer.completed = true;
    m_completions.push_back(UsbDriverResp{record.sequence, actualLength, status, 0, errors});
    m_completed.notify_all();
}

// Completes one waiting transfer by hand, whatever the automatic setting. False when no transfer
// with that sequence is waiting, for example when it has already completed.
bool FakeUsbDevice::complete(std::uint32_t sequence, int status, int actualLength,
                             std::vector<UsbDriverIsoFrame> packetResults)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Transfer* transfer = waitingTransfer(sequence);
    if (!transfer)
        return false;
    completeLocked(*transfer, status, actualLength, packetResults);
    return true;
}

void FakeUsbDevice::pushCompletion(const UsbDriverResp& response)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Queued as given: no transfer is looked up or marked completed, so the response may name a
    // sequence that was never submitted.
    m_completions.push_back(response);
    m_completed.notify_all();
}

void FakeUsbDevice::hangUp()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // From now on read fails even if responses are still queued.
    m_hungUp = true;
    m_completed.notify_all();
}

std::vector<std::chrono::steady_clock::time_point> FakeUsbDevice::failedReads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failedReads;
}

std::thread::id FakeUsbDevice::readerThread() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reader;
}

ssize_t FakeUsbDevice::read(void* buffer, std::size_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reader = std::this_thread::get_id();
    if (m_hungUp) {
        // The times let a caller see how often the reader tries again after the hang-up.
        m_failedReads.push_back(std::chrono::steady_clock::now());
        errno = ENODEV;
        return -1;
    }
    // Set before the empty check, so that a read finding nothing also clears it;
    // completionsHandled relies on that.
    m_readerHolds = !m_completions.empty();
    if (m_completions.empty()) {
        errno = EAGAIN;
        return -1;
    }
    const UsbDriverResp response = m_completions.front();
    m_completions.pop_front();
    // A buffer smaller than a response gets only its first bytes; the rest is lost, as the
    // response has already left the queue.
    const std::size_t count = std::min(size, sizeof response);
    std::memcpy(buffer, &response, count);
    return static_cast<ssize_t>(count);
}

int FakeUsbDevice::poll(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A hang-up counts as ready, so a waiting reader wakes and learns of it from read. Testing the
    // condition again also covers spurious wake-ups.
    auto ready = [this] { return m_hungUp || !m_completions.empty(); };
    // A negative time-out waits without limit; 0 only looks at the present state.
    if (timeoutMs < 0)
        m_completed.wait(lock, ready);
    else
        m_completed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    return ready() ? 1 : 0;
}

} // namespace FakeUsb
