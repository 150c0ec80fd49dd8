// A redirected device: connecting to its node, the arrival and removal notices
// it sends, and its threads before and after a configuration.
#include "Device.h"
#include "Exception.h"
#include "LogCapture.h"
#include "UsbTestKit.h"
#include "UsbWire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace UsbTestKit;
using namespace UsbWire;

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
    driver.plug(12, testDevice());
    RecordingChannel channel;
    Connection connection(channel);
    TestSupport::LogCapture log(2);
    {
        Device device(connection, channel);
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
    EXPECT_EQ(channel.count(), c.connects ? 1u : 0u) << "only a connected device says it has gone";
}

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
    RecordingChannel channel;
    Connection connection(channel);
    TestSupport::LogCapture log(2);
    {
        Device device(connection, channel);
        EXPECT_THROW(device.connect("/dev/ostrelusb9"), ZyrUtilities::Exception);
    }
    EXPECT_TRUE(log.contains("ERROR - Device::~Device: Invalid driver connection")) << log.text();
}

TEST(Device, arrival_and_removal_notices_carry_the_identity_and_number)
{
    FakeUsb::FakeUsbDriver driver;
    driver.plug(3, testDevice());
    RecordingChannel channel;
    Connection connection(channel);
    connection.add_device(driver.nodePath(3));
    connection.delete_device(driver.nodePath(3));
    const std::vector<Bytes> sent = channel.messages();
    ASSERT_EQ(sent.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sent[i].size(), ConnectSize);
        EXPECT_EQ(get(sent[i], SequenceNumAt, 4), 1u);
        EXPECT_EQ(get(sent[i], EventAt, 4), i + 1);
        EXPECT_EQ(get(sent[i], ConnectDeviceNumAt, 4), 3u);
        EXPECT_EQ(get(sent[i], VendorIdAt, 2), 0x046du);
        EXPECT_EQ(get(sent[i], ProductIdAt, 2), 0xc52bu);
    }
}

TEST(Device, flags_choose_the_notice_form)
{
    struct Case
    {
        std::string flags;
        std::size_t size;
        std::uint64_t deviceFlags;
    };
    for (const Case& c : {Case{"6\n", ConnectExSize, 2}, Case{"1", ConnectExSize, 1}, Case{"junk", ConnectSize, 0},
                          Case{"", ConnectSize, 0}}) {
        FakeUsb::FakeUsbDriver driver;
        driver.plug(3, testDevice(c.flags));
        RecordingChannel channel;
        Connection connection(channel);
        connection.add_device(driver.nodePath(3));
        const Bytes notice = channel.waitForMessage(0);
        EXPECT_EQ(notice.size(), c.size) << c.flags;
        EXPECT_EQ(get(notice, DeviceFlagsAt, 2), c.deviceFlags) << c.flags;
    }
}

TEST(Device, without_a_flags_file_no_notice_is_sent)
{
    FakeUsb::FakeUsbDriver driver;
    driver.plug(3, testDevice());
    std::remove((driver.procDirectory() + "3/flags").c_str());
    RecordingChannel channel;
    Connection connection(channel);
    TestSupport::LogCapture log(2);
    connection.add_device(driver.nodePath(3));
    EXPECT_EQ(channel.count(), 0u);
    EXPECT_EQ(connection.identify_device(driver.nodePath(3)), 1) << "the device is lent all the same";
    EXPECT_TRUE(log.contains("ERROR - void send_hotplug_msg(Channel&, USHORT, USHORT, UINT, UINT) - failure reading "
                             "device flags"));
}

TEST(Device, a_device_that_cannot_be_connected_is_forgotten_silently_to_the_sender)
{
    FakeUsb::FakeUsbDriver driver;
    FakeUsb::DeviceScript broken = testDevice();
    broken.deviceDescriptor[17] = 0; // no configurations
    driver.plug(3, broken);
    RecordingChannel channel;
    Connection connection(channel);
    TestSupport::LogCapture log(2);
    connection.add_device(driver.nodePath(3));
    EXPECT_EQ(connection.identify_device(driver.nodePath(3)), 0);
    EXPECT_EQ(channel.count(), 0u);
    EXPECT_TRUE(log.contains("ERROR - virtual void Connection::add_device(std::string&) - Device connect failed"));
    EXPECT_EQ(driver.openNodes(), 0);
}

TEST(Device, threads_run_only_once_a_configuration_is_selected)
{
    DeviceFixture fixture;
    Device* device = fixture.device();
    EXPECT_EQ(device->requestThreadCount(), 0u);
    EXPECT_FALSE(device->hasResponseThread());
    try {
        device->start_request_threads();
        FAIL() << "started without a configuration";
    } catch (const ZyrUtilities::Exception& e) {
        EXPECT_STREQ(e.what(), "No current config selected");
    }
    EXPECT_EQ(device->requestThreadCount(), 0u);

    fixture.configure();
    device->stop_request_threads_intf(9); // no such interface
    EXPECT_EQ(device->requestThreadCount(), 1u);
    device->stop_request_threads_intf(1);
    EXPECT_EQ(device->requestThreadCount(), 0u);
}

// A node that hung up (its device gone before its removal notice reached the
// receiver) fails every read at once: the response thread keeps off it between
// two reads instead of spinning on it.
TEST(Device, a_response_thread_whose_node_hung_up_rests_between_its_failed_reads)
{
    DeviceFixture fixture;
    fixture.configure();
    ASSERT_TRUE(fixture.device()->hasResponseThread());
    fixture.fake.hangUp();
    std::vector<std::string> trail;
    ASSERT_TRUE(waitUntil([&] {
        trail = fixture.fake.readerTrail();
        return trail.size() >= 5;
    }));
    trail.resize(5);
    EXPECT_EQ(trail, (std::vector<std::string>{"read failed", "rest 100", "read failed", "rest 100", "read failed"}));
}
