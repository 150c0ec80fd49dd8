// The per-device node of the redirection driver: the command blocks, the
// transfer records and the completion reads, against the fake driver; the
// system's own wait for a completion; and the driver's nodes and the hot-plug
// socket kept out of the programs the receiver starts.
#include "CDomainSocket.h"
#include "ChildProcess.h"
#include "Driver.h"
#include "DriverAbi.h"
#include "SocketFactories.h"
#include "SysException.h"
#include "TempDir.h"
#include "TimerException.h"
#include "UsbDriver.h"
#include "UsbTestKit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

using FakeUsb::Command;
using UsbTestKit::Bytes;

namespace {

// Copies the recorded bytes of a command into a zeroed block of the type the test names. The
// smaller of the two sizes is copied, so a command shorter than the block leaves the remaining
// fields at zero, and a longer one cannot write past the block. Block has to be a plain structure
// that memcpy may fill.
template <typename Block>
Block blockOf(const Command& command)
{
    Block block{};
    std::memcpy(&block, command.block.data(), std::min(sizeof block, command.block.size()));
    return block;
}

// Gives each test one fake device, plugged in as number 3, and a node already connected to it.
// Members are built in the order they are declared: the driver has to exist before the device is
// plugged into it, and the node is destroyed first, while the driver it talks to is still there.
class DriverTest : public ::testing::Test
{
protected:
    // The device is plugged in before connect_device runs, because the path of node 3 has to lead
    // to something by then. An exception from connecting fails the test before its body starts.
    DriverTest() : fake(driver.plug(3, UsbTestKit::testDevice())) { node.connect_device(driver.nodePath(3)); }

    FakeUsb::FakeUsbDriver driver;
    FakeUsb::FakeUsbDevice& fake;
    Driver node;
};

} // namespace

TEST_F(DriverTest, connecting_opens_and_registers_the_node)
{
    EXPECT_TRUE(fake.registered());
    // One open node, no more: connecting must not leave a second descriptor behind from the
    // registration.
    EXPECT_EQ(driver.openNodes(), 1);
}

TEST_F(DriverTest, descriptor_read_sends_its_block_and_copies_what_the_driver_returned)
{
    char buffer[18] = {};
    // The result is the number of bytes copied into the buffer, here all 18 that were asked for.
    // The same 18 has to turn up in the block's length field below.
    EXPECT_EQ(node.get_descriptor_data(buffer, 0, 1, 0, 0, 18), 18);
    EXPECT_EQ(Bytes(buffer, buffer + 18), fake.script.deviceDescriptor);
    // The latest command of this kind is the one just sent, so nothing recorded earlier can
    // disturb the comparison.
    const Command command = fake.commandsOf(DriverAbi::GetDescriptor).back();
    const auto block = blockOf<DriverAbi::DescriptorBlock>(command);
    EXPECT_EQ(block.requestType, 0);
    EXPECT_EQ(block.descriptorType, 1);
    EXPECT_EQ(block.index, 0);
    EXPECT_EQ(block.length, 18);
    EXPECT_EQ(block.language, 0);

    // A type of 0x80 or more travels widened with its sign.
    EXPECT_THROW(node.get_descriptor_data(buffer, 0, static_cast<char>(0xFF), 0, 0, 4), ZyrUtilities::SysException);
    // The byte 0xFF held in a signed char is -1, and it reaches the int field as -1, not as 255.
    // The fake records the command even though the call threw, which is why the block can still be
    // examined here.
    EXPECT_EQ(blockOf<DriverAbi::DescriptorBlock>(fake.commandsOf(DriverAbi::GetDescriptor).back()).descriptorType,
              -1);
}

TEST_F(DriverTest, control_read_copies_no_more_than_was_asked_for)
{
    // The fake answers with 100 bytes although 64 are requested, so the limit has to come from the
    // node and not from a well-behaved driver.
    fake.answerControl([](const std::uint8_t*, int) { return FakeUsb::Reply{Bytes(100, 0xAB), 0}; });
    // A USB setup packet keeps its length in the last two bytes, low byte first: 64, 0 is 64, the
    // same as the length passed separately below.
    const unsigned char setup[8] = {0xC0, 1, 2, 0, 3, 0, 64, 0};
    // One byte longer than the request. The last byte starts at zero and shows whether a 65th byte
    // of the answer was written.
    char buffer[65] = {};
    EXPECT_EQ(node.usbr_control_rd_request(setup, buffer, 64), 64);
    EXPECT_EQ(static_cast<unsigned char>(buffer[63]), 0xAB);
    EXPECT_EQ(buffer[64], 0) << "nothing past the buffer";
    const auto block = blockOf<DriverAbi::ControlBlock>(fake.commandsOf(DriverAbi::ControlRead).back());
    EXPECT_EQ(Bytes(block.setup, block.setup + 8), Bytes(setup, setup + 8));
    EXPECT_EQ(block.length, 64);
}

TEST_F(DriverTest, command_blocks_carry_their_fields_where_the_driver_reads_them)
{
    const unsigned char data[3] = {7, 8, 9};
    // The six commands are sent first and examined afterwards. Each is of a different kind, so
    // commandsOf finds it whatever was sent after it.
    node.usbr_feature_request(1, 2, 1, 0x81);
    node.usbr_vendor_class_wr_request(0x41, 5, 0x1234, 0x5678, data, 3);
    node.usbr_pipe_request(1, 0x82);
    node.usbr_cancel(44, 0x81);
    node.usbr_set_configuration(2);
    node.usbr_set_interface(1, 3);

    // The four arguments 1, 2, 1, 0x81 have to land in set, recipient, selector and index, in that
    // order.
    const auto feature = blockOf<DriverAbi::FeatureBlock>(fake.commandsOf(DriverAbi::Feature).back());
    EXPECT_EQ(feature.set, 1);
    EXPECT_EQ(feature.recipient, 2);
    EXPECT_EQ(feature.selector, 1);
    EXPECT_EQ(feature.index, 0x81);

    const Command vendor = fake.commandsOf(DriverAbi::VendorClassWrite).back();
    const auto control = blockOf<DriverAbi::ControlBlock>(vendor);
    // The value and the index travel low byte first: 0x1234 becomes 0x34 0x12 and 0x5678 becomes
    // 0x78 0x56. Six bytes are compared and not eight, because the length is checked in its own
    // field.
    EXPECT_EQ(Bytes(control.setup, control.setup + 6), (Bytes{0x41, 5, 0x34, 0x12, 0x78, 0x56}));
    EXPECT_EQ(control.length, 3) << "the length travels in the length field";
    // The bytes to write are recorded apart from the block, so their content is compared
    // separately from the header fields.
    EXPECT_EQ(vendor.data, Bytes(data, data + 3));

    const auto pipe = blockOf<DriverAbi::PipeBlock>(fake.commandsOf(DriverAbi::PipeRequest).back());
    EXPECT_EQ(pipe.operation, 1);
    EXPECT_EQ(pipe.endpoint, 0x82);
    const auto cancel = blockOf<DriverAbi::CancelBlock>(fake.commandsOf(DriverAbi::CancelTransfer).back());
    EXPECT_EQ(cancel.sequence, 44u);
    EXPECT_EQ(cancel.endpoint, 0x81u);
    EXPECT_EQ(blockOf<DriverAbi::ConfigurationBlock>(fake.commandsOf(DriverAbi::SetConfiguration).back()).value, 2);
    const auto intf = blockOf<DriverAbi::InterfaceBlock>(fake.commandsOf(DriverAbi::SetInterface).back());
    EXPECT_EQ(intf.interfaceNumber, 1);
    EXPECT_EQ(intf.alternateSetting, 3);
}

TEST_F(DriverTest, transfer_records_are_48_bytes_and_iso_asap_starts_at_all_ones)
{
    unsigned char buffer[16] = {};
    // Two packets of 8 bytes, at offsets 0 and 8, fill the 16-byte buffer exactly.
    UsbDriverIsoFrame frames[2] = {{0, 8, 0, 0}, {8, 8, 0, 0}};
    // A submission returns the size of the record written, 48, and not the 16 bytes of the buffer
    // that the transfer is about.
    EXPECT_EQ(node.write_bulk_msg_request(5, 0x02, 0, 16, buffer), 48);
    // The start frame -1 asks for the earliest possible start. Stored in an unsigned 32-bit field
    // it becomes 0xFFFFFFFF, which is checked below.
    EXPECT_EQ(node.write_iso_msg_request(6, 0x83, 1, 16, buffer, -1, 2, frames), 48);
    const std::vector<FakeUsb::Transfer> transfers = fake.transfers();
    // Stops the test here if a record is missing, since the lines below index both of them.
    ASSERT_EQ(transfers.size(), 2u);
    EXPECT_EQ(transfers[0].record.length, 48u);
    EXPECT_EQ(transfers[0].record.kind, 0u);
    EXPECT_EQ(transfers[0].record.sequence, 5u);
    EXPECT_EQ(transfers[0].record.pipe, 0x02u);
    EXPECT_EQ(transfers[1].record.kind, 1u);
    EXPECT_EQ(transfers[1].record.direction, 1u);
    EXPECT_EQ(transfers[1].record.startFrame, 0xFFFFFFFFu);
    EXPECT_EQ(transfers[1].record.packets, 2u);
    // The frame list has to arrive with its record: the second packet keeps its own offset of 8.
    EXPECT_EQ(transfers[1].frames[1].offset, 8u);
}

TEST_F(DriverTest, completion_read_returns_a_record_at_once_and_times_out_when_idle)
{
    UsbDriverResp response{};
    const auto start = std::chrono::steady_clock::now();
    // Nothing has completed yet, so the read of one 20-byte record has to wait out its 100
    // milliseconds and then throw.
    EXPECT_THROW(node.read_msg_response(reinterpret_cast<char*>(&response), 20, 100), ZyrUtilities::TimerException);
    // The bound is 90 and not 100 milliseconds, to leave room for the rounding of timers. It still
    // catches a read that gives up at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));

    // The completion is queued before the read starts, so the same call now has a record to
    // return: sequence 9 with 13 bytes transferred.
    fake.pushCompletion(UsbDriverResp{9, 13, 0, 0, 0});
    EXPECT_EQ(node.read_msg_response(reinterpret_cast<char*>(&response), 20, 100), 20);
    EXPECT_EQ(response.sequence, 9u);
    EXPECT_EQ(response.actualLength, 13);
}

TEST_F(DriverTest, a_refused_command_throws_its_text_and_errno)
{
    // The refusal is set for this one command kind, after the fixture has connected, so
    // registration is not affected by it.
    fake.failCommand(DriverAbi::Feature, EPIPE);
    try {
        node.usbr_feature_request(0, 0, 1, 0);
        // FAIL leaves the test function, so the write check further down runs only when the
        // command has thrown.
        FAIL() << "no exception";
    } catch (const ZyrUtilities::SysException& e) {
        EXPECT_STREQ(e.what(), "ioctl USBRD_FEATURE_CMD failed");
        EXPECT_EQ(e.getErr(), EPIPE);
    }
    // Transfers are submitted by a write and not by a command, so their failure is set separately
    // and has to surface as the same exception type.
    fake.failWrites(ENODEV);
    unsigned char buffer[4] = {};
    EXPECT_THROW(node.write_bulk_msg_request(1, 2, 0, 4, buffer), ZyrUtilities::SysException);
}

namespace {

// The reading commands with a data area, given a negative length: each is
// refused with its allocation text and EINVAL, and nothing reaches the driver.
struct NegativeReadCase
{
    const char* name;
    const char* text;
    // Holding the call as a function lets one test body drive three methods whose argument lists
    // differ.
    std::function<int(Driver&, char*, int)> read;
};

// GoogleTest finds this function through the argument's namespace and uses it in failure messages.
// Without it the structure would be shown as raw bytes.
void PrintTo(const NegativeReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class NegativeRead : public DriverTest, public ::testing::WithParamInterface<NegativeReadCase>
{
};

} // namespace

TEST_P(NegativeRead, is_refused_before_the_driver)
{
    // Taken before the calls, so that whatever connecting has already recorded does not count.
    const std::size_t before = fake.commands().size();
    char buffer[8] = {};
    // The smallest int is among the lengths because it has no positive counterpart: code that
    // negates a length or takes its absolute value would overflow on it.
    for (int length : {-1, -168, std::numeric_limits<int>::min()}) {
        try {
            GetParam().read(node, buffer, length);
            // ADD_FAILURE records the failure and goes on, so one accepted length does not hide
            // the result of the others.
            ADD_FAILURE() << "no exception for length " << length;
        } catch (const ZyrUtilities::SysException& e) {
            EXPECT_STREQ(e.what(), GetParam().text) << length;
            EXPECT_EQ(e.getErr(), EINVAL) << length;
        }
    }
    EXPECT_EQ(fake.commands().size(), before);
}

// The last argument builds each test's name from the case name. GoogleTest accepts letters, digits
// and underscores there, and the names have to differ from each other.
INSTANTIATE_TEST_SUITE_P(
    Driver, NegativeRead,
    ::testing::Values(
        NegativeReadCase{"descriptor", "USBRD_GET_DESCRIPTOR_CMD memory allocation failed",
                         [](Driver& node, char* buffer, int length) {
                             return node.get_descriptor_data(buffer, 0, 1, 0, 0, length);
                         }},
        NegativeReadCase{"control", "USBRD_CONTROL_RD_CMD memory allocation failed",
                         [](Driver& node, char* buffer, int length) {
                             const unsigned char setup[8] = {0x80, 6, 0, 1, 0, 0, 18, 0};
                             return node.usbr_control_rd_request(setup, buffer, length);
                         }},
        NegativeReadCase{"vendor_or_class", "USBRD_VENDOR_CLASS_RD_CMD memory allocation failed",
                         [](Driver& node, char* buffer, int length) {
                             return node.usbr_vendor_class_rd_request(0xC0, buffer, 1, 0, 0, length);
                         }}),
    [](const ::testing::TestParamInfo<NegativeReadCase>& info) { return std::string(info.param.name); });

TEST(Driver, every_command_without_a_node_fails_and_reaches_no_driver)
{
    FakeUsb::FakeUsbDriver driver;
    FakeUsb::FakeUsbDevice& fake = driver.plug(3, UsbTestKit::testDevice());
    Driver node;
    // Only number 3 is plugged in, so connecting to node 9 fails. The commands below then check
    // that a failed connect leaves the object as unconnected as a new one.
    EXPECT_THROW(node.connect_device(driver.nodePath(9)), ZyrUtilities::SysException);
    char buffer[8] = {};
    unsigned char setup[8] = {};
    int frame = 0;
    // Each entry makes one call and drops its result, so that calls with different results fit
    // into one list. The arguments are ordinary ones, which leaves the lacking connection as the
    // reason to refuse.
    const std::vector<std::function<void()>> commands{
        [&] { node.get_descriptor_data(buffer, 0, 1, 0, 0, 8); },
        [&] { node.usbr_feature_request(1, 0, 1, 0); },
        [&] { node.usbr_vendor_class_wr_request(0x40, 1, 0, 0, setup, 0); },
        [&] { node.usbr_vendor_class_rd_request(0xC0, buffer, 1, 0, 0, 8); },
        [&] { node.usbr_control_wr_request(setup, setup, 0); },
        [&] { node.usbr_control_rd_request(setup, buffer, 8); },
        [&] { node.write_bulk_msg_request(1, 1, 0, 0, setup); },
        [&] { node.write_iso_msg_request(1, 1, 0, 0, setup, 0, 0, nullptr); },
        [&] { node.read_msg_response(buffer, 8, 10); },
        [&] { node.usbr_set_configuration(1); },
        [&] { node.usbr_set_interface(0, 0); },
        [&] { node.mark_unclaimed(); },
        [&] { node.usbr_pipe_request(0, 1); },
        [&] { node.usbr_cancel(1, 1); },
        [&] { node.usbr_iso_frame(&frame); },
    };
    for (std::size_t i = 0; i < commands.size(); ++i) {
        try {
            commands[i]();
            ADD_FAILURE() << "command " << i << " ran";
        } catch (const ZyrUtilities::SysException&) {
            // A system error would mean that the call got past the connection check and used a
            // descriptor that does not exist. It is caught ahead of the general exception so that
            // the two outcomes stay apart.
            ADD_FAILURE() << "command " << i << " reached the system";
        } catch (const ZyrUtilities::Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid driver connection") << i;
        }
    }
    EXPECT_TRUE(fake.commands().empty());
}

TEST(Driver, a_node_that_refuses_registration_is_still_closed)
{
    FakeUsb::FakeUsbDriver driver;
    // The refusal is set before connecting, so the open succeeds and the registration that follows
    // it fails with EBUSY.
    driver.plug(3, UsbTestKit::testDevice()).failCommand(DriverAbi::Register, EBUSY);
    {
        // The inner scope ends the node's life while the fake driver remains, so the count of open
        // nodes can still be asked for afterwards.
        Driver node;
        EXPECT_THROW(node.connect_device(driver.nodePath(3)), ZyrUtilities::SysException);
        // The failed connect keeps the descriptor; it is the node's destructor that gives it back,
        // and the count falls to 0 after the scope.
        EXPECT_EQ(driver.openNodes(), 1);
    }
    EXPECT_EQ(driver.openNodes(), 0);
}

// The system's wait for a completion sees a node as select does: one whose
// other end hung up counts as readable, so that the read that follows tells
// what happened; one that is not open fails.
TEST(SystemUsbDriver, a_hung_up_descriptor_is_readable_and_one_not_open_fails)
{
    UsbDriver& system = UsbDriver::current();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Closing the writing end with nothing written leaves the reading end hung up and without
    // data.
    close(ends[1]);
    EXPECT_EQ(system.poll(ends[0], 100), 1);
    char byte = 0;
    // A read of 0 bytes is the end of the stream, which is what the wait reported as readable.
    EXPECT_EQ(system.read(ends[0], &byte, 1), 0);
    close(ends[0]);
    // Cleared so that the EBADF checked below can only come from the poll that follows.
    errno = 0;
    EXPECT_EQ(system.poll(1 << 20, 100), -1); // never open in a test program
    EXPECT_EQ(errno, EBADF);
}

// A process with many descriptors open may give a node a number past what a
// select set holds (1024): the wait for a completion still watches that node,
// and touches nothing else.
TEST(SystemUsbDriver, a_node_numbered_past_a_select_set_is_waited_for_as_any_other)
{
    // Past the 1024 descriptors of a select set. The number is forced with dup2 below, so the test
    // needs no thousand open files.
    const int high = 1500;
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur <= static_cast<rlim_t>(high)) {
        // The limit is one more than the highest number allowed, so descriptor 1500 needs a limit
        // of 1501. The soft limit may be raised up to the hard one without privileges.
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, high + 1);
        setrlimit(RLIMIT_NOFILE, &limit);
        // Read again to learn what was granted. A refused change leaves the old value, and the
        // test is then skipped.
        getrlimit(RLIMIT_NOFILE, &limit);
        if (limit.rlim_cur <= static_cast<rlim_t>(high))
            GTEST_SKIP() << "this program may not open descriptor " << high;
    }
    UsbDriver& system = UsbDriver::current();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(dup2(ends[0], high), high);
    // From here on descriptor 1500 is the sole reading end of the pipe.
    close(ends[0]);
    // A limit of 0 asks for the present state without waiting, and 0 is the answer for nothing to
    // read.
    EXPECT_EQ(system.poll(high, 0), 0) << "nothing to read yet";
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    EXPECT_EQ(system.poll(high, 1000), 1);
    char byte = 0;
    EXPECT_EQ(system.read(high, &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
    close(high);
    close(ends[1]);
}

// A program the receiver starts (its help or log viewer) holds none of the
// driver's nodes and none of the hot-plug sockets. One that held the control
// node after the receiver ended would keep the driver's ownership from the next
// receiver; one that held the listening socket would take announcements that
// nobody serves.
TEST(SystemUsbDriver, its_nodes_and_the_hot_plug_sockets_stay_out_of_programs_the_receiver_starts)
{
    const std::string readlinkProgram = TestSupport::findProgram("readlink");
    if (readlinkProgram.empty())
        GTEST_SKIP() << "no readlink";
    TestSupport::TempDir dir("/tmp");
    // An ordinary file stands for the node. What matters is that it is opened through the driver's
    // own open, since that call decides whether a started program inherits the descriptor.
    const int node = UsbDriver::current().open(dir.write("ostrelusb3", ""), O_RDWR | O_NONBLOCK);
    ASSERT_GE(node, 0);
    const std::string socketPath = dir.file("tralvic-usb");
    const std::unique_ptr<CDomainSocket> listener(CServerDomainSocketFactory::Instance()->makeIpc(socketPath.c_str()));
    ASSERT_TRUE(listener);
    CDomainSocket client(AF_UNIX, SOCK_STREAM, 0);
    client.Connect(socketPath.c_str());
    CDomainSocket accepted;
    // Up to 20 seconds for a client that is already connected, so a slow machine does not fail the
    // test.
    ASSERT_EQ(listener->TimedAccept(accepted, 20000), 1);

    // The three kinds of descriptor have different origins, an open, a listening socket and an
    // accepted one, and each has to be kept out of the child by itself.
    for (const int fd : {node, listener->getSocketFiledesc(), accepted.getSocketFiledesc()}) {
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        char target[256] = {};
        // readlink adds no terminating zero. The array starts zeroed and its last byte is held
        // back, so target is a proper string.
        ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
        // Inside the child, /proc/self means the child itself, so it prints what its own
        // descriptor of that number refers to. An inherited descriptor would print the same target
        // as here.
        TestSupport::ChildProcess child(readlinkProgram, {link}, {}, dir.path());
        child.waitExit();
        // The text is compared, not the exit status: the child may have a descriptor of its own
        // under that number, which would resolve to something else.
        EXPECT_EQ(child.out().find(target), std::string::npos) << "descriptor " << fd << ", " << target;
    }
    UsbDriver::current().close(node);
}
