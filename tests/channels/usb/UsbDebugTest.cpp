// The USB code's traces and dumps on standard output: nothing at level 0, one
// line per request and reply from level 1, the fields and the selection dumps
// from level 2, bulk IN data from level 3; and the select-configuration dumps
// of a message that lies about its sizes, which stay within the message.
#include "UsbDebug.h"
#include "UsbTestKit.h"
#include "UsbWire.h"

#include <gtest/gtest.h>

#include <string>

using namespace UsbTestKit;
using namespace UsbWire;

namespace {

// Sets the trace level for one test, and sets it back to 0 after everything
// else of the test has gone.
struct TraceLevel
{
    explicit TraceLevel(int level) { usb_debug = level; }
    ~TraceLevel() { usb_debug = 0; }
    TraceLevel(const TraceLevel&) = delete;
    TraceLevel& operator=(const TraceLevel&) = delete;
};

class UsbTrace : public ::testing::TestWithParam<int>
{
protected:
    // What an exchange with the device printed, and its reply.
    std::string printedBy(const Bytes& request, Bytes* reply = nullptr)
    {
        ::testing::internal::CaptureStdout();
        const Bytes answer = fixture.exchange(request);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(answer.empty());
        if (reply)
            *reply = answer;
        return printed;
    }

    TraceLevel level{GetParam()};
    DeviceFixture fixture;
};

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// What the select-configuration dumps print for a message of these bytes.
std::string selectConfigDump(const Bytes& bytes)
{
    UsbProtocolMsg message(bytes.data(), bytes.size());
    ::testing::internal::CaptureStdout();
    dump_select_config_msg(message);
    return ::testing::internal::GetCapturedStdout();
}

const char* const DescriptorRequestLine = ">> WDM MSG # 7(device = 3) URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE\n";
const char* const DescriptorReplyLine = "<< WDM MSG # 7(device = 3) URB_FUNCTION_CONTROL_TRANSFER\n";

} // namespace

TEST_P(UsbTrace, a_control_type_request_and_its_reply)
{
    Bytes request = controlRequest(7, 3, GetDescriptorFromDevice, TransferDirectionIn, 18);
    putUrb(request, Urb::DescriptorType, 1, 1);
    const std::string printed = printedBy(request);
    switch (GetParam()) {
    case 0:
        EXPECT_EQ(printed, "");
        break;
    case 1:
        EXPECT_EQ(printed, std::string(DescriptorRequestLine) + DescriptorReplyLine);
        break;
    default:
        EXPECT_EQ(printed.rfind(DescriptorRequestLine, 0), 0u) << printed;
        EXPECT_TRUE(has(printed, "\tMsgSize = 168, Length = 148, Function = 0x0b, Status = 0x0\n")) << printed;
        EXPECT_TRUE(has(printed, "\tIndex = 0, DescriptorType = 1, LanguageId = 0x0000\n")) << printed;
        EXPECT_TRUE(has(printed, DescriptorReplyLine)) << printed;
        EXPECT_TRUE(has(printed, "\tMsgSize = 186, Length = 148, Function = 0x08, Status = 0x0\n")) << printed;
        EXPECT_TRUE(has(printed, "\tSetupPacket = 80 06 00 01 00 00 12 00\n")) << printed;
    }
}

TEST_P(UsbTrace, a_selection_is_dumped_from_level_2)
{
    const Bytes request = selectConfiguration(41, 3, 1, {{0, 0, 2}, {1, 0, 1}});
    const std::string printed = printedBy(request);
    const bool traced = GetParam() >= 1;
    const bool dumped = GetParam() >= 2;
    EXPECT_EQ(has(printed, ">> WDM MSG # 41(device = 3) URB_FUNCTION_SELECT_CONFIGURATION\n"), traced) << printed;
    EXPECT_EQ(has(printed, "<< WDM MSG # 41(device = 3) URB_FUNCTION_SELECT_CONFIGURATION\n"), traced) << printed;
    // The URB's first line: Length 188, Function 0, then the Status bytes.
    EXPECT_EQ(has(printed, "\t    0: bc 00 00 00 00 00"), dumped) << printed;
}

TEST_P(UsbTrace, bulk_in_data_is_dumped_at_level_3)
{
    const std::uint64_t pipe = pipeHandle(fixture.configure(), 0x81);
    fixture.fake.queueInData({0xde, 0xad, 0xbe, 0xef});
    Bytes reply;
    const std::string printed = printedBy(bulkRequest(50, 3, pipe, true, 512), &reply);
    EXPECT_EQ(reply.size(), 164u);
    EXPECT_EQ(has(printed, "<< WDM MSG # 50(device = 3) URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER\n"),
              GetParam() >= 1)
        << printed;
    EXPECT_EQ(has(printed, "\t    0: de ad be ef\n"), GetParam() >= 3) << printed;
}

INSTANTIATE_TEST_SUITE_P(Level, UsbTrace, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "level_" + std::to_string(info.param);
                         });

TEST(UsbDump, a_select_configuration_lists_its_descriptor_and_records)
{
    const std::string printed = selectConfigDump(selectConfiguration(41, 3, 1, {{0, 0, 2}, {1, 1, 1}}));
    EXPECT_TRUE(has(printed, "\tSelect configuration: Length = 188, ConfigurationDescriptor = 188")) << printed;
    EXPECT_TRUE(has(printed, "bNumInterfaces = 2, bConfigurationValue = 1,")) << printed;
    EXPECT_TRUE(has(printed, "\tInterface: Length = 88, InterfaceNumber = 0, AlternateSetting = 0,")) << printed;
    EXPECT_TRUE(has(printed, "\tInterface: Length = 56, InterfaceNumber = 1, AlternateSetting = 1,")) << printed;
}

// A message whose URB Length, records and descriptor offset point past its
// end: the dumps print what the message holds and stop there.
TEST(UsbDump, a_select_configuration_that_lies_about_its_sizes_is_read_within_the_message)
{
    Bytes bytes = selectConfiguration(41, 3, 1, {{0, 0, 2}});
    bytes.resize(bytes.size() - 5);
    put(bytes, MsgSizeAt, 4, bytes.size());
    putUrb(bytes, Urb::Length, 2, 0xFFFF);
    putUrb(bytes, Urb::ConfigurationDescriptor, 8, bytes.size() - UrbAt - 4); // 4 bytes of a descriptor
    putUrb(bytes, Urb::ConfigurationInterfaces + 16, 8, 1000);                 // pipes the record cannot hold
    const std::string printed = selectConfigDump(bytes);
    EXPECT_TRUE(has(printed, "\tConfiguration descriptor: 4 bytes only\n")) << printed;
    EXPECT_TRUE(has(printed, "NumberOfPipes = 1000\n")) << printed;
    EXPECT_TRUE(has(printed, "\t    Pipe 1: ")) << printed;
    EXPECT_FALSE(has(printed, "\t    Pipe 2: ")) << "the record's 88 bytes hold two pipes";

    putUrb(bytes, Urb::ConfigurationInterfaces, 2, 0); // a record that does not say how long it is
    const std::string once = selectConfigDump(bytes);
    EXPECT_EQ(once.find("\tInterface: "), once.rfind("\tInterface: ")) << once;
}
