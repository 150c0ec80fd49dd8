#pragma once

#include "DriverAbi.h"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace FakeUsb {

// What a scripted device is: its descriptors and the content of its flags file.
struct DeviceScript
{
    std::vector<std::uint8_t> deviceDescriptor; // 18 bytes
    std::vector<std::vector<std::uint8_t>> configurations; // each wTotalLength bytes
    std::string flags = "0";
};

// The answer to a control or vendor/class read: bytes, or an errno refusal.
struct Reply
{
    std::vector<std::uint8_t> data;
    int err = 0;
};

// One command the device node received: the request number, a copy of its
// argument block and the bytes a writing request sent.
struct Command
{
    unsigned long request = 0;
    std::vector<std::uint8_t> block;
    std::vector<std::uint8_t> data;
};

// One transfer record written to the node, with the packet array and the OUT
// bytes as they were when written.
struct Transfer
{
    UsbDriverReq record{};
    std::vector<UsbDriverIsoFrame> frames;
    std::vector<std::uint8_t> outData;
    bool completed = false;
};

// One device node of the fake redirection driver. It serves its descriptors to
// descriptor reads and to standard GET_DESCRIPTOR and GET_STATUS control reads,
// records every command and transfer, and completes transfers as a device
// would: OUT at once; IN when data for it was queued (queueInData), at once
// when told so (setInstantIn), or when a test completes it by hand;
// isochronous transfers at once. Requests can be
// scripted to fail with an errno.
// Threads: the USB code's threads and the test's, at once.
class FakeUsbDevice
{
public:
    FakeUsbDevice(int number, DeviceScript script);

    const int number;
    const DeviceScript script;

    // Scripting.
    // Every later command with that request number fails with err (0: succeeds again).
    void failCommand(unsigned long request, int err);
    // Every later transfer record is refused with err (0: accepted again).
    void failWrites(int err);
    // Answers control and vendor/class reads the device does not answer itself.
    void answerControl(std::function<Reply(const std::uint8_t* setup, int length)> answer);
    // Data for the next IN transfer; completes a waiting one at once.
    void queueInData(std::vector<std::uint8_t> data);
    // Whether transfers complete by themselves (true at first).
    void setAutoComplete(bool on);
    // Whether an IN transfer without queued data completes at once, full of
    // zeros, instead of waiting (false at first).
    void setInstantIn(bool on);
    // The status of transfers that complete by themselves (0 at first).
    void setCompletionStatus(int status);
    void setFrameNumber(int frame);
    // Completes a written transfer: IN data from the queue (or zeros), packet
    // results as given (else every packet whole). False when none has that number.
    bool complete(std::uint32_t sequence, int status, int actualLength,
                  std::vector<UsbDriverIsoFrame> packetResults = {});
    // Puts a completion record in the node as the kernel would.
    void pushCompletion(const UsbDriverResp& response);
    // The node hangs up, as one whose device went away: every read fails with
    // ENODEV, and the node counts as readable.
    void hangUp();

    // Forgets the commands and the completed transfers recorded so far.
    void forget();

    // What happened.
    std::vector<Command> commands() const;
    std::vector<Command> commandsOf(unsigned long request) const;
    std::vector<Transfer> transfers() const;
    std::size_t pendingTransfers() const;
    // True when every completion record has been read and the reader has read
    // again since and found none: it has finished with every record it took.
    bool completionsHandled() const;
    bool registered() const;
    bool unclaimed() const;
    // When the completion reader read the node since it hung up, one entry per
    // read (each failed), in order.
    std::vector<std::chrono::steady_clock::time_point> failedReads() const;
    // The thread that read the node last (the completion reader's).
    std::thread::id readerThread() const;

    // The node's side, called by the fake driver.
    int ioctl(unsigned long request, void* argument);
    ssize_t write(const void* buffer, std::size_t size);
    ssize_t read(void* buffer, std::size_t size);
    int poll(int timeoutMs);

private:
    int serveDescriptor(DriverAbi::DescriptorBlock& block);
    int serveRead(unsigned long request, DriverAbi::ControlBlock& block);
    Reply answerRead(const std::uint8_t* setup, int length);
    std::vector<std::uint8_t> descriptor(int type, int index) const;
    // The oldest transfer with that sequence number that has not completed.
    Transfer* waitingTransfer(std::uint32_t sequence);
    void completeLocked(Transfer& transfer, int status, int actualLength,
                        const std::vector<UsbDriverIsoFrame>& packetResults);
    void completeWaiting();
    void record(unsigned long request, const void* block, std::size_t size, const void* data = nullptr,
                std::size_t dataSize = 0);

    mutable std::mutex m_mutex;
    std::condition_variable m_completed;
    std::map<unsigned long, int> m_failures;
    int m_writeErr = 0;
    std::function<Reply(const std::uint8_t*, int)> m_answer;
    std::deque<std::vector<std::uint8_t>> m_inData;
    bool m_autoComplete = true;
    bool m_instantIn = false;
    int m_completionStatus = 0;
    int m_frame = 0;
    std::vector<Command> m_commands;
    std::vector<Transfer> m_transfers;
    std::deque<UsbDriverResp> m_completions;
    bool m_readerHolds = false; // the last read took a record
    bool m_hungUp = false;
    std::vector<std::chrono::steady_clock::time_point> m_failedReads;
    std::thread::id m_reader;
    bool m_registered = false;
    bool m_unclaimed = false;
};

} // namespace FakeUsb
