// The byte layouts of the messages the receiver builds, and the bounds every
// reader of a sender's message keeps to.
#include "ControlMsg.h"
#include "LogCapture.h"
#include "UsbProtocolMsg.h"
#include "UsbTestKit.h"
#include "WdmMsg.h"

#include <gtest/gtest.h>

#include <stdexcept>

using UsbTestKit::Bytes;

namespace {

// Copies the whole block rather than the size stated in the header, so stray bytes at the end
// would show up in a comparison.
Bytes bytesOf(const UsbProtocolMsg& message)
{
    return Bytes(message.GetMsgData(), message.GetMsgData() + message.GetBlockSize());
}

// Blanks are skipped between bytes only, so the two digits of a byte must stand together: "1400
// 01" gives 14, 00, 01.
Bytes hex(const std::string& text)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

} // namespace

struct NoticeCase
{
    bool extended;
    std::uint32_t event;
    // Used only by the extended form; the plain notice has no parameter for it.
    std::uint32_t flags;
    std::string expected;
};

class ConnectNotice : public ::testing::TestWithParam<NoticeCase>
{
};

TEST_P(ConnectNotice, has_the_exact_bytes)
{
    const NoticeCase& c = GetParam();
    ControlMsg notice(1);
    if (c.extended)
        notice.CreateConnectMsgEx(0x046d, 0xc52b, 3, c.event, c.flags);
    else
        notice.CreateConnectMsg(0x046d, 0xc52b, 3, c.event);
    EXPECT_EQ(bytesOf(notice), hex(c.expected));
    EXPECT_EQ(notice.GetMsgSize(), notice.GetBlockSize());
}

// The sizes lead each layout: 0x36 is 54 bytes for the plain notice and 0x26 is 38 for the
// extended one. Flags 6 travel as 2, since bit 2 is masked off.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ConnectNotice,
    ::testing::Values(
        NoticeCase{false, 1, 0,
                   "36000000 01000000 02000000 01000000 1400 01000000 01000000 03000000 6d04 2bc5 0000"
                   " 000000000000000000000000000000000000"},
        NoticeCase{true, 2, 6,
                   "26000000 01000000 02000000 01000000 0000 04000000 02000000 03000000 6d04 2bc5 0200 0000"},
        // Only flag bits 0 and 1 travel; the notice stays the extended form.
        NoticeCase{true, 1, 4,
                   "26000000 01000000 02000000 01000000 0000 04000000 01000000 03000000 6d04 2bc5 0000 0000"}));

// The message is a 20-byte header, a 148-byte URB and then the data, so it takes 168 bytes without
// data and 173 with five. Without data both the length and the data offset are zero.
TEST(WdmMessage, control_transfer_puts_its_data_right_after_the_urb)
{
    WdmMsg empty(9, 3);
    empty.CreateControlTransfer(0, nullptr, 3, 0);
    const Bytes none = bytesOf(empty);
    ASSERT_EQ(none.size(), 168u);
    EXPECT_EQ(UsbTestKit::get(none, 0, 4), 168u);
    EXPECT_EQ(UsbTestKit::get(none, 8, 4), 3u);
    EXPECT_EQ(UsbTestKit::get(none, 12, 4), 9u);
    EXPECT_EQ(UsbTestKit::get(none, 16, 4), 3u);
    EXPECT_EQ(UsbTestKit::urb(none, 0, 2), 148u);
    EXPECT_EQ(UsbTestKit::urb(none, 2, 2), 8u);
    EXPECT_EQ(UsbTestKit::urb(none, 28, 8), 0xFFFFFFFEu);
    EXPECT_EQ(UsbTestKit::urb(none, 44, 8), 0u);
    EXPECT_EQ(UsbTestKit::urb(none, 52, 8), 0u);

    char data[5] = {1, 2, 3, 4, 5};
    WdmMsg five(9, 3);
    five.CreateControlTransfer(5, data, 1, 0xC0000004L);
    const Bytes withData = bytesOf(five);
    ASSERT_EQ(withData.size(), 173u);
    // Read as eight bytes to show that the upper half stays zero for a status with its top bit
    // set.
    EXPECT_EQ(UsbTestKit::urb(withData, 4, 8), 0xC0000004u);
    EXPECT_EQ(UsbTestKit::urb(withData, 44, 8), 5u);
    // The offset counts from the start of the URB, so 20 + 148 leads to byte 168 of the message.
    EXPECT_EQ(UsbTestKit::urb(withData, 52, 8), 148u);
    EXPECT_EQ(Bytes(withData.begin() + 168, withData.end()), Bytes(data, data + 5));

    // A length that cannot be, or data missing for it, builds nothing.
    WdmMsg refused(9, 3);
    EXPECT_THROW(refused.CreateControlTransfer(-1, data, 0, 0), std::invalid_argument);
    // Added to the 168 fixed bytes this length would give a total of 0, so the sign has to be
    // checked before any size is worked out.
    EXPECT_THROW(refused.CreateControlTransfer(-168, data, 0, 0), std::invalid_argument);
    EXPECT_THROW(refused.CreateControlTransfer(4, nullptr, 0, 0), std::invalid_argument);
    EXPECT_EQ(refused.GetMsgData(), nullptr);
}

TEST(UsbProtocolMsg, message_type_check_accepts_control_wdm_and_usb_only)
{
    TestSupport::LogCapture log(2);
    for (std::uint32_t type : {0u, 1u, 2u, 3u, 4u, 5u}) {
        Bytes bytes = UsbTestKit::controlMessage(1, 0, 16);
        UsbTestKit::put(bytes, 8, 4, type);
        UsbTestKit::put(bytes, 4, 4, 77); // the version is never looked at
        UsbProtocolMsg message(bytes.data(), bytes.size());
        EXPECT_EQ(message.CheckMsgValid(), type >= 2 && type <= 4 ? 1 : 0) << type;
    }
    // One line for each refused type, 0, 1 and 5.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.contains("ERROR - int UsbProtocolMsg::CheckMsgValid() - Unknown UsbProtocolMsg"));
}

TEST(UsbProtocolMsg, reads_stay_within_the_message_size_and_the_block)
{
    Bytes bytes = UsbTestKit::controlMessage(1, 0, 40);
    UsbTestKit::put(bytes, 0, 4, 30); // the header says fewer bytes than arrived
    UsbProtocolMsg message(bytes.data(), bytes.size());
    EXPECT_EQ(message.GetLength(), 30u);
    // The last four bytes of 30 still fit, as 26 + 4 = 30; one further on makes 31.
    EXPECT_TRUE(message.Holds(26, 4));
    EXPECT_FALSE(message.Holds(27, 4));
    // Added in 64 bits, the offset and 2 would wrap round to 1 and seem to fit.
    EXPECT_FALSE(message.Holds(~0ull, 2)) << "no wrap-around";
    // The URB begins at byte 20, so 11 bytes from its start would end at 31, past the stated 30.
    EXPECT_FALSE(message.HoldsInUrb(0, 11));

    UsbTestKit::put(bytes, 0, 4, 1000); // the header claims more than arrived
    UsbProtocolMsg longer(bytes.data(), bytes.size());
    // The smaller of the header's claim and the block counts, here 40 rather than 1000.
    EXPECT_EQ(longer.GetLength(), 40u);

    // Three bytes cannot hold even the four-byte size field, so the getters answer 0 instead of
    // reading past the block.
    UsbProtocolMsg tiny(bytes.data(), 3);
    EXPECT_EQ(tiny.GetMsgSize(), 0u);
    EXPECT_EQ(tiny.GetMsgType(), 0u);
}

// Take() hands over the block itself, as the equal pointer shows, and clears the old message, so
// only one of the two objects owns it. The caller owns the returned message.
TEST(UsbProtocolMsg, a_taken_block_leaves_the_message_empty)
{
    const Bytes bytes = UsbTestKit::controlMessage(1, 0, 20);
    UsbProtocolMsg message(bytes.data(), bytes.size());
    unsigned char* block = message.GetMsgData();
    std::unique_ptr<UsbProtocolMsg> taken(message.Take());
    EXPECT_EQ(message.GetMsgData(), nullptr);
    EXPECT_EQ(message.GetBlockSize(), 0u);
    EXPECT_EQ(taken->GetMsgData(), block);
    EXPECT_EQ(taken->GetBlockSize(), 20u);
}
