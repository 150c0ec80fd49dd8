// A redirected device: connecting to its node, the arrival and removal notices
// it sends, and its threads before and after a configuration.
#include "Device.h"
#include "Exception.h"
#include "LogCapture.h"
#include "UsbTestKit.h"
#include "UsbWire.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

using namespace UsbTestKit;
using namespace UsbWire;

// The number is expected whether or not the node opens, because it is read from the path first. An
// empty line means that nothing at all may be logged.
struct PathCase
{
    std::string path;
    int number;       // the device number read from the path
    bool connects;    // whether the node opens
    std::string line; // the error line written, if any
};

class DevicePaths : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(DevicePaths, the_number_is_read_after_the_prefix)
{
    const PathCase& c = GetParam();
    FakeUsb::FakeUsbDriver driver;
    // Device 12 is the only one plugged in, so the other paths have no node to open.
    driver.plug(12, testDevice());
    PairedChannel channel;
    Connection connection(channel.channel());
    TestSupport::LogCapture log(2);
    {
        // The inner block deletes the device before the log and the channel are checked, so what
        // its destructor logs and sends is counted too.
        Device device(connection, channel.channel());
        bool connected = true;
        try {
            device.connect(c.path);
        } catch (...) {
            connected = false;
        }
        EXPECT_EQ(connected, c.connects);
        EXPECT_EQ(device.get_devnum(), c.number);
        EXPECT_EQ(device.identity(c.path), c.connects);
    }
    if (c.line.empty())
        EXPECT_EQ(log.text(), "");
    else
        EXPECT_TRUE(log.contains(c.line)) << log.text();
    // The single message is the removal notice from the destructor: connect by itself announces
    // nothing, the arrival notice comes with the connection's add_device.
    EXPECT_EQ(channel.count(), c.connects ? 1u : 0u) << "only a connected device says it has gone";
}

// The number starts after the 14 characters of "/dev/ostrelusb" and ends at the first character
// that is no digit, so "7x" gives 7. The prefix is not compared: "/dev/something" is 14 characters
// long as well, and the path ending in 42 gives 42. With nothing after the prefix the conversion
// fails and the number stays 0; "/dev/ostrel" is shorter than the prefix and is refused with
// nothing logged.
INSTANTIATE_TEST_SUITE_P(
    Connect, DevicePaths,
    ::testing::Values(
        PathCase{"/dev/ostrelusb12", 12, true, ""},
        PathCase{"/dev/ostrelusb7x", 7, false, "Could not open the device at /dev/ostrelusb7x"},
        PathCase{"/dev/ostrelusb-1", -1, false, "Could not open the device at /dev/ostrelusb-1"},
        PathCase{"/dev/something42", 42, false, "Could not open the device at /dev/something42"},
        PathCase{"/dev/ostrelusb", 0, false,
                 "ERROR - virtual void Device::connect(std::string&) - failed to convert device num"},
        PathCase{"/dev/ostrel", 0, false, ""},
        PathCase{"/dev/ostrelusb9", 9, false,
                 "ERROR - virtual void Device::connect(std::string&) - Could not open the device at "
                 "/dev/ostrelusb9, " +
                     std::string(std::strerror(ENOENT))}));

TEST(Device, a_node_that_never_opened_is_not_unclaimed_at_deletion)
{
    FakeUsb::FakeUsbDriver driver;
    PairedChannel channel;
    Connection connection(channel.channel());
    TestSupport::LogCapture log(2);
    {
        // The failed connect leaves a device object without an open node; its deletion at the end
        // of this block writes the line checked below.
        Device device(connection, channel.channel());
        EXPECT_THROW(device.connect("/dev/ostrelusb9"), ZyrUtilities::Exception);
    }
    EXPECT_TRUE(log.contains("ERROR - Device::~Device: Invalid driver connection")) << log.text();
}

TEST(Device, arrival_and_removal_notices_carry_the_identity_and_number)
{
    FakeUsb::FakeUsbDriver driver;
    driver.plug(3, testDevice());
    PairedChannel channel;
    Connection connection(channel.channel());
    std::string path = driver.nodePath(3);
    connection.add_device(path);
    connection.delete_device(path);
    const std::vector<Bytes> sent = channel.messages();
    ASSERT_EQ(sent.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sent[i].size(), ConnectSize);
        // Both notices carry sequence number 1; it does not count up from one to the next.
        EXPECT_EQ(get(sent[i], SequenceNumAt, 4), 1u);
        // Events are 1 for the arrival and 2 for the removal, thus the index plus one.
        EXPECT_EQ(get(sent[i], EventAt, 4), i + 1);
        EXPECT_EQ(get(sent[i], ConnectDeviceNumAt, 4), 3u);
        EXPECT_EQ(get(sent[i], VendorIdAt, 2), 0x046du);
        EXPECT_EQ(get(sent[i], ProductIdAt, 2), 0xc52bu);
    }
}

// The removal notice is sent from the device's destructor: when it cannot be
// sent (the channel cannot copy it: no memory) the device still goes whole,
// its node given back, and the failure is logged; nothing leaves the destructor.
TEST(Device, a_removal_notice_that_cannot_be_sent_is_logged_and_the_device_goes_all_the_same)
{
    FakeUsb::FakeUsbDriver driver;
    FakeUsb::FakeUsbDevice& fake = driver.plug(3, testDevice());
    PairedChannel channel;
    Connection connection(channel.channel());
    std::string path = driver.nodePath(3);
    connection.add_device(path);
    ASSERT_EQ(channel.count(), 1u);
    TestSupport::LogCapture log(2);
    // The arrival notice has the same size, so the failure may be set up only once that notice has
    // gone; otherwise it would hit add_device instead of the destructor.
    failAllocation(ConnectSize, std::this_thread::get_id());
    connection.delete_device(path);
    EXPECT_TRUE(log.contains("ERROR - Device::~Device: std::bad_alloc")) << log.text();
    EXPECT_EQ(connection.identify_device(path), 0);
    EXPECT_TRUE(fake.unclaimed());
    // With the control node as the only one left, the device's own node was closed in spite of the
    // failed notice.
    EXPECT_EQ(driver.openNodes(), 1) << "only the control node stays open";
    EXPECT_EQ(channel.count(), 1u) << "no removal notice went";
}

TEST(Device, flags_choose_the_notice_form)
{
    struct Case
    {
        std::string flags;
        std::size_t size;
        std::uint64_t deviceFlags;
    };
    // The flags text is read as a number: 6 is 4 + 2, of which only the 2 is sent, and 1 is sent
    // as it is. Both need the longer notice. Text that is no number, or none at all, counts as no
    // flags and gives the short one.
    for (const Case& c : {Case{"6\n", ConnectExSize, 2}, Case{"1", ConnectExSize, 1}, Case{"junk", ConnectSize, 0},
                          Case{"", ConnectSize, 0}}) {
        FakeUsb::FakeUsbDriver driver;
        driver.plug(3, testDevice(c.flags));
        PairedChannel channel;
        Connection connection(channel.channel());
        std::string path = driver.nodePath(3);
        connection.add_device(path);
        const Bytes notice = channel.waitForMessage(0);
        EXPECT_EQ(notice.size(), c.size) << c.flags;
        EXPECT_EQ(get(notice, DeviceFlagsAt, 2), c.deviceFlags) << c.flags;
    }
}

TEST(Device, without_a_flags_file_no_notice_is_sent)
{
    FakeUsb::FakeUsbDriver driver;
    driver.plug(3, testDevice());
    // The file is removed after plugging in and before the device is added, when the flags are
    // read. A missing file differs from an empty one, which still lets the short notice go.
    std::remove((driver.procDirectory() + "3/flags").c_str());
    PairedChannel channel;
    Connection connection(channel.channel());
    TestSupport::LogCapture log(2);
    std::string path = driver.nodePath(3);
    connection.add_device(path);
    EXPECT_EQ(channel.count(), 0u);
    EXPECT_EQ(connection.identify_device(path), 1) << "the device is lent all the same";
    EXPECT_TRUE(log.contains("ERROR - void send_hotplug_msg(Channel&, USHORT, USHORT, UINT, UINT) - failure reading "
                             "device flags"));
}

TEST(Device, a_device_that_cannot_be_connected_is_forgotten_silently_to_the_sender)
{
    FakeUsb::FakeUsbDriver driver;
    FakeUsb::DeviceScript broken = testDevice();
    // The last byte of the 18-byte device descriptor is its number of configurations. The node
    // itself opens, so the failure comes from building the descriptor tree.
    broken.deviceDescriptor[17] = 0; // no configurations
    driver.plug(3, broken);
    PairedChannel channel;
    Connection connection(channel.channel());
    TestSupport::LogCapture log(2);
    std::string path = driver.nodePath(3);
    // The connection handles the failed connect itself: no exception reaches the caller, and the
    // device is taken off its list again.
    connection.add_device(path);
    EXPECT_EQ(connection.identify_device(path), 0);
    EXPECT_EQ(channel.count(), 0u);
    EXPECT_TRUE(log.contains("ERROR - virtual void Connection::add_device(std::string&) - Device connect failed"));
    EXPECT_EQ(driver.openNodes(), 1) << "only the USB manager's control node";
}

TEST(Device, threads_run_only_once_a_configuration_is_selected)
{
    DeviceFixture fixture;
    Device* device = fixture.device();
    try {
        device->start_request_threads();
        FAIL() << "started without a configuration";
    } catch (const ZyrUtilities::Exception& e) {
        EXPECT_STREQ(e.what(), "No current config selected");
    }
    // A default thread id stands for no thread, so the refused start must not have left a response
    // thread behind.
    EXPECT_EQ(fixture.fake.readerThread(), std::thread::id()) << "no response thread reads the node";

    const std::uint64_t out = pipeHandle(fixture.configure(), 0x02);
    // Without this the answer to the configuration request would be message 0, and the wait below
    // would take it for the answer to the bulk request.
    fixture.channel.clear();
    // Looks for the sequence number among the transfers the fake driver received, which tells a
    // request written to the node from one that is still queued.
    auto written = [&](std::uint32_t sequence) {
        for (const FakeUsb::Transfer& transfer : fixture.fake.transfers())
            if (transfer.record.sequence == sequence)
                return true;
        return false;
    };
    fixture.send(bulkRequest(1, 3, out, false, 2, {1, 2}));
    EXPECT_EQ(get(fixture.channel.waitForMessage(0), SequenceNumAt, 4), 1u) << "written and answered";
    // Interface 1 owns the pipe, so stopping another number must leave its request thread running.
    device->stop_request_threads_intf(9); // no such interface
    fixture.send(bulkRequest(2, 3, out, false, 2, {1, 2}));
    EXPECT_TRUE(waitUntil([&] { return written(2); })) << "still served";
    device->stop_request_threads_intf(1);
    fixture.send(bulkRequest(3, 3, out, false, 2, {1, 2}));
    EXPECT_FALSE(written(3)) << "queued: no request thread takes it";
    // Request 3 is not sent again: the restarted thread has to find it in the queue where it was
    // left.
    device->start_request_threads_intf(1);
    EXPECT_TRUE(waitUntil([&] { return written(3); }));
}

// A node that hung up (its device gone before its removal notice reached the
// receiver) fails every read at once: the response thread keeps off it between
// two reads instead of spinning on it.
TEST(Device, a_response_thread_whose_node_hung_up_rests_between_its_failed_reads)
{
    DeviceFixture fixture;
    fixture.configure();
    // The node may hang up only once the response thread is at its reads, so that the failures
    // meet a running thread.
    ASSERT_TRUE(waitUntil([&] { return fixture.fake.readerThread() != std::thread::id(); }))
        << "the response thread reads the node";
    fixture.fake.hangUp();
    std::vector<std::chrono::steady_clock::time_point> reads;
    // Three failed reads are the fewest that give two gaps to measure; each poll takes the whole
    // list of times anew.
    ASSERT_TRUE(waitUntil([&] {
        reads = fixture.fake.failedReads();
        return reads.size() >= 3;
    }));
    // A rest between two reads makes them at least 100 ms apart, whatever the machine's load.
    for (std::size_t i = 1; i < 3; ++i)
        EXPECT_GE(reads[i] - reads[i - 1], std::chrono::milliseconds(100)) << "read " << i;
}
