// Byte layouts in encoding 1.0 of the structures, enumerations, exceptions and
// the by-value class that the remote interfaces carry.

#include "ClipboardSessionIceIntf.h"
#include "Cursors.h"
#include "DeviceSessionIceIntf.h"
#include "Encoding10Communicator.h"
#include "ICodecIntf.h"
#include "IIceSenderLens.h"
#include "IReceiverIntf.h"
#include "ISecurityIntf.h"
#include "ISenderDisplayIntf.h"
#include "IceTralvicTypeInfo.h"
#include "Imagery.h"
#include "KeybdMouseSessionIceIntf.h"
#include "SessionIceIntf.h"
#include "ZyrDisplay.h"
#include "ZyrEs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace {

using Bytes = std::vector<Ice::Byte>;

// Builds expected wire bytes: little-endian integers, Ice sizes and strings.
class Wire
{
public:
    // Appends one byte made from the low eight bits of v. Like the other appenders it returns the
    // same object, so a whole record can be written as one chain in wire order.
    Wire& u8(unsigned v) { m_bytes.push_back(static_cast<Ice::Byte>(v)); return *this; }
    Wire& i16(std::int16_t v) { return le(static_cast<std::uint16_t>(v), 2); }
    Wire& i32(std::int32_t v) { return le(static_cast<std::uint32_t>(v), 4); }
    Wire& i64(std::int64_t v) { return le(static_cast<std::uint64_t>(v), 8); }
    // Writes a count as Ice does: one byte below 255, otherwise the marker byte 255 followed by a
    // four-byte integer. So 254 becomes FE, while 255 becomes FF FF 00 00 00 and takes five bytes.
    Wire& size(std::int32_t n) { return n < 255 ? u8(static_cast<unsigned>(n)) : u8(255).i32(n); }
    // The prefix counts bytes, not characters, and no terminating zero follows: "ab" gives 02 61
    // 62.
    Wire& str(const std::string& s)
    {
        size(static_cast<std::int32_t>(s.size()));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    Wire& raw(const Bytes& b) { m_bytes.insert(m_bytes.end(), b.begin(), b.end()); return *this; }
    const Bytes& bytes() const { return m_bytes; }

private:
    // Emits the low n bytes of v, least significant first, whatever the byte order of the host.
    // Callers first cast to the unsigned type of the same width, so negative numbers keep their
    // two's complement pattern: i16(-2) is FFFE and comes out as FE FF, i32(300) as 2C 01 00 00.
    Wire& le(std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i) {
            m_bytes.push_back(static_cast<Ice::Byte>(v >> (8 * i)));
        }
        return *this;
    }
    Bytes m_bytes;
};

// One communicator for the whole program, destroyed before main returns.
class IceEnvironment : public ::testing::Environment
{
public:
    // Runs when the test program starts its tests, not during static initialization, so nothing
    // that is built before main may call ice().
    void SetUp() override { communicator = std::make_unique<Encoding10Communicator>(); }
    void TearDown() override { communicator.reset(); }
    std::unique_ptr<Encoding10Communicator> communicator;
};

// Registration happens while static objects are initialized. GoogleTest takes ownership of the
// environment and deletes it, so this pointer is only borrowed. The cast restores the concrete
// type, because the registration call returns the base class pointer.
IceEnvironment* const environment =
    static_cast<IceEnvironment*>(::testing::AddGlobalTestEnvironment(new IceEnvironment));

// Valid only between SetUp and TearDown of the environment; outside that span the pointer it
// dereferences is null.
const Encoding10Communicator& ice()
{
    return *environment->communicator;
}

// Encodes one value without any request header or encapsulation around it, so the result is
// exactly the bytes of that value. Works for whatever the stream can write: structures,
// enumerations, sequences and dictionaries.
template <class T>
Bytes marshal(const T& value)
{
    Ice::OutputStream out(ice().get());
    // The stream takes its encoding from the communicator. The expected bytes hold for 1.0 only,
    // since 1.1 writes enumerations and class instances differently, so a wrong setting is
    // reported here and not just as a puzzling byte difference.
    EXPECT_EQ(out.getEncoding(), Ice::Encoding_1_0);
    out.write(value);
    Bytes bytes;
    out.finished(bytes);
    return bytes;
}

// Reads one T and insists that it used every byte.
template <class T>
T unmarshal(const Bytes& bytes)
{
    Ice::InputStream in(ice().get(), bytes);
    T value;
    in.read(value);
    // Leftover bytes are recorded as a failure, but the value is still returned and the caller
    // goes on. If the read throws, this check is never reached, which lets the refusal tests
    // expect the exception alone.
    EXPECT_EQ(in.pos(), bytes.size());
    return value;
}

// The parameters follow the member order of the structure, which is also its wire order: one codec
// byte and five four-byte integers make a fixed part of 21 bytes, then come the size and the data.
Imagery::IImage image(ZyrCodec::ImageCodec codec, int x, int y, int w, int h, int bpp, Bytes data)
{
    return Imagery::IImage{codec, x, y, w, h, bpp, std::move(data)};
}

// ---------------------------------------------------------------------------
// Fixed layouts, one row per record.

struct LayoutCase
{
    const char* name;
    // Deferred on purpose: the table of cases is built before main, when there is no communicator
    // yet. Marshalling happens only once the test body calls this.
    std::function<Bytes()> encode;
    Bytes expected;
};

// GoogleTest finds this overload by argument lookup and uses it in failure messages. Without it
// the case would be printed as a dump of its memory.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

// Captures a copy of the value, because the temporaries in the table are gone by the time the
// function is called.
template <class T>
std::function<Bytes()> encoded(T value)
{
    return [value] { return marshal(value); };
}

class Layout : public ::testing::TestWithParam<LayoutCase>
{
};

// Checks the writing direction only. Reading back is covered by the cursor, enumeration, exception
// and class instance tests further down.
TEST_P(Layout, marshals_to_the_documented_bytes)
{
    EXPECT_EQ(GetParam().encode(), GetParam().expected);
}

// Only x varies, so that several displays in one sequence can be told apart. The other numbers
// differ from one another and two are negative, so swapped members or a lost sign change the
// bytes.
ZyrDisplay::DisplayProperties display(int x)
{
    return ZyrDisplay::DisplayProperties{x, -2, 1920, 1080, ZyrDisplay::Rotate270, ZyrDisplay::Mode0, 7, -8, true};
}

// The expected counterpart of display(x), to be changed together with it. Four integers, two
// enumeration bytes, two more integers and a flag byte give 16 + 2 + 8 + 1 = 27 bytes.
Wire displayBytes(int x)
{
    return Wire().i32(x).i32(-2).i32(1920).i32(1080).u8(3).u8(0).i32(7).i32(-8).u8(1);
}

// Each row pairs a value with bytes worked out by hand, either through Wire or as literals. Three
// displays take 1 + 3 * 27 = 82 bytes. In the literal rows 0xffbd appears as BD FF 00 00, 300 as
// 2C 01 and -120 as 88 FF FF FF. The settings row lists "b" before "a" on purpose: the dictionary
// is a sorted map, so "a" is written first whatever the insertion order.
const LayoutCase layoutCases[] = {
    {"image_fixed_part_then_data", encoded(image(ZyrCodec::CodecJpegLs, 1, -2, 3, 4, 32, {0xaa})),
     Wire().u8(3).i32(1).i32(-2).i32(3).i32(4).i32(32).size(1).u8(0xaa).bytes()},
    {"display_properties_27_bytes", encoded(display(5)), displayBytes(5).bytes()},
    {"displays_of_three_82_bytes", encoded(ZyrDisplay::Displays{display(0), display(1), display(2)}),
     Wire().size(3).raw(displayBytes(0).bytes()).raw(displayBytes(1).bytes()).raw(displayBytes(2).bytes()).bytes()},
    {"key_event_7_bytes",
     encoded(ZyrKeybdMouse::IKeyInputEvent{ZyrKeybdMouse::KeyReleased, ZyrKeybdMouse::KeysymValue, 0xffbd, true}),
     {0x01, 0x03, 0xbd, 0xff, 0x00, 0x00, 0x01}},
    {"mouse_event_6_bytes",
     encoded(ZyrKeybdMouse::IMouseInputEvent{ZyrKeybdMouse::MouseReleased, -1, 300, ZyrKeybdMouse::RightButton}),
     {0x01, 0xff, 0xff, 0x2c, 0x01, 0x02}},
    {"wheel_event_8_bytes", encoded(ZyrKeybdMouse::IWheelInputEvent{10, 20, -120}),
     {0x0a, 0x00, 0x14, 0x00, 0x88, 0xff, 0xff, 0xff}},
    {"device_description_name_then_kind_byte", encoded(ZyrCore::DeviceDescription{"ab", ZyrCore::DeviceType11}),
     Wire().str("ab").u8(11).bytes()},
    {"empty_device_type_sequence_is_its_size", encoded(ZyrCore::DeviceTypeSequence()), {0x00}},
    {"device_type_sequence_one_byte_per_kind",
     encoded(ZyrCore::DeviceTypeSequence{ZyrCore::DeviceType10, ZyrCore::DeviceType0}), {0x02, 0x0a, 0x00}},
    {"codec_list_one_byte_per_codec", encoded(ZyrCodec::CodecList{ZyrCodec::CodecJpegLs, ZyrCodec::CodecNc}),
     {0x02, 0x03, 0x02}},
    {"codec_list_of_255_uses_the_five_byte_size",
     encoded(ZyrCodec::CodecList(255, ZyrCodec::CodecNc)), Wire().size(255).raw(Bytes(255, 0x02)).bytes()},
    {"lens_rect_four_ints", encoded(Sender::IIceLensRect{1, -2, 300, 4}),
     Wire().i32(1).i32(-2).i32(300).i32(4).bytes()},
    {"pam_message_style_byte_then_text",
     encoded(Receiver::PamMessage{Receiver::PamMessageTextInfo, "hi"}), Wire().u8(3).str("hi").bytes()},
    {"security_token_is_its_bytes", encoded(SecurityNS::ISecurityToken{{0x01, 0xfe}}), {0x02, 0x01, 0xfe}},
    {"clipboard_type_info", encoded(ZyrClipboard::ClipboardTypeInfo{"1", 0}), Wire().str("1").i32(0).bytes()},
    {"clipboard_data_size_bytes_remaining", encoded(ZyrClipboard::ClipboardData{3, {'a', 'b', 'c'}, 7}),
     Wire().i32(3).str("abc").i32(7).bytes()},
    {"settings_in_ascending_key_order", encoded(ZyrEs::ISettings{{"b", "2"}, {"a", "1"}}),
     Wire().size(2).str("a").str("1").str("b").str("2").bytes()},
};

// The name of the row becomes part of the test name, so it must be unique in the table and consist
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, Layout, ::testing::ValuesIn(layoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Structures with variable parts.

TEST(WireFormat, image_data_size_switches_to_five_bytes_at_255)
{
    // 254 is the last count with a one-byte size and 255 the first with five; 0 and 300 cover the
    // empty sequence and a count well past the switch.
    for (int n : {0, 254, 255, 300}) {
        const Bytes bytes = marshal(image(ZyrCodec::CodecRaw, 0, 0, 0, 0, 0, Bytes(static_cast<size_t>(n), 0x5a)));
        const Bytes sizeBytes = Wire().size(n).bytes();
        // With 254 data bytes the total is 21 + 1 + 254 = 276, with 255 it is 21 + 5 + 255 = 281.
        // The assertion is fatal because the next check forms iterators from these offsets and
        // must not run past the end.
        ASSERT_EQ(bytes.size(), 21 + sizeBytes.size() + static_cast<size_t>(n)) << n;
        EXPECT_EQ(Bytes(bytes.begin() + 21, bytes.begin() + 21 + static_cast<long>(sizeBytes.size())), sizeBytes)
            << n;
    }
}

// Gives neighbouring numbers different values, so an exchange of two of them shows in the bytes.
// The two images are both empty and differ only in bits per pixel, 1 and 24, which is what tells
// the masks apart on the wire.
Cursors::ICursorShapeData cursor()
{
    Cursors::ICursorShapeData c;
    c.hotX = 1;
    c.hotY = 2;
    c.width = 32;
    c.height = -4;
    c.andMask = image(ZyrCodec::CodecRaw, 0, 0, 0, 0, 1, {});
    c.xorMask = image(ZyrCodec::CodecRaw, 0, 0, 0, 0, 24, {});
    c.senderType = Cursors::X11Sender;
    c.hasAlpha = true;
    c.opaqueLong1 = -1;
    c.opaqueLong2 = 0x0102030405060708;
    c.lsbFirst = false;
    c.opaqueFlag = true;
    c.foreRed = -1;
    c.foreGreen = 0x1234;
    c.foreBlue = 3;
    c.backRed = 4;
    c.backGreen = 5;
    c.backBlue = 6;
    c.opaqueShort = 7;
    return c;
}

// 22 bytes: the 21 of the fixed part and a single zero for the empty data.
Bytes emptyImage(int bitsPerPixel)
{
    return Wire().u8(0).i32(0).i32(0).i32(0).i32(0).i32(bitsPerPixel).size(0).bytes();
}

TEST(WireFormat, cursor_shape_with_two_empty_images_is_86_bytes)
{
    const Bytes expected = Wire()
                               .i16(1).i16(2).i16(32).i16(-4)
                               .raw(emptyImage(1))
                               .raw(emptyImage(24))
                               .u8(1).u8(1).i64(-1).i64(0x0102030405060708).u8(0).u8(1)
                               .i16(-1).i16(0x1234).i16(3).i16(4).i16(5).i16(6).i16(7)
                               .bytes();
    // Checks the hand-made expectation before it is used. Four shorts, two images of 22, two
    // bytes, two 64-bit integers, two more bytes and seven shorts: 8 + 44 + 2 + 16 + 2 + 14 = 86.
    ASSERT_EQ(expected.size(), 86u);
    const Bytes bytes = marshal(cursor());
    EXPECT_EQ(bytes, expected);
    // The bytes alone would not show a reader that mixes up members, so the value is also read
    // back and compared as a whole.
    EXPECT_TRUE(unmarshal<Cursors::ICursorShapeData>(bytes) == cursor());
}

TEST(WireFormat, cursor_shape_with_sender_type_2_is_refused)
{
    Bytes bytes = marshal(cursor());
    // The sender type follows the four leading shorts and the two empty images, at offset 52. This
    // holds only while cursor() uses images without data.
    const size_t senderTypeAt = 8 + 22 + 22;
    // Confirms that the offset still points at the X11Sender byte; otherwise the test would
    // corrupt some other member and might pass for the wrong reason.
    ASSERT_EQ(bytes[senderTypeAt], 1);
    bytes[senderTypeAt] = 2;
    EXPECT_THROW(unmarshal<Cursors::ICursorShapeData>(bytes), Ice::MarshalException);
}

// The size byte says four but only three displays follow: 82 bytes are present where 1 + 4 * 27 =
// 109 would be needed. The reader has to fail instead of returning a short or partly filled
// sequence.
TEST(WireFormat, displays_claiming_more_elements_than_the_message_holds_are_refused)
{
    const Bytes bytes = Wire()
                            .size(4)
                            .raw(displayBytes(0).bytes())
                            .raw(displayBytes(1).bytes())
                            .raw(displayBytes(2).bytes())
                            .bytes();
    ASSERT_EQ(bytes.size(), 82u);
    EXPECT_THROW(unmarshal<ZyrDisplay::Displays>(bytes), Ice::MarshalException);
}

// The two images differ only in the last byte of the last member, so the comparison has to pass
// over all the equal members before it finds the difference. Comparing a with itself checks that
// the order is strict, as sorted containers require.
TEST(WireFormat, structures_compare_member_by_member)
{
    const Imagery::IImage a = image(ZyrCodec::CodecNc, 1, 2, 3, 4, 32, {1, 2, 0x80});
    const Imagery::IImage b = image(ZyrCodec::CodecNc, 1, 2, 3, 4, 32, {1, 2, 0x81});
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a < a);
    EXPECT_TRUE(image(ZyrCodec::CodecNc, 1, 2, 3, 4, 32, {1}) < a) << "a proper prefix sorts first";
    // With signed bytes 0x80 would be -128 and sort before 0x7f.
    EXPECT_TRUE((ZyrClipboard::ClipboardData{1, {0x7f}, 0} < ZyrClipboard::ClipboardData{1, {0x80}, 0}))
        << "bytes compare unsigned";
    EXPECT_TRUE((SecurityNS::ISecurityToken{{1}} == SecurityNS::ISecurityToken{{1}}));
}

// ---------------------------------------------------------------------------
// One-byte enumerations: the largest value is one byte, one past it is refused
// by the writer and by the reader.

struct EnumCase
{
    const char* name;
    // Number of enumerators. The test takes the values to run from 0 to count - 1 without gaps.
    int count;
    std::function<Bytes(int)> write;
    std::function<int(const Bytes&)> read;
};

void PrintTo(const EnumCase& c, std::ostream* os)
{
    *os << c.name;
}

// Hides the enumeration type behind functions on plain integers, so that enumerations of different
// types fit into one parameter list.
template <class E>
EnumCase enumCase(const char* name, int count)
{
    return EnumCase{name, count, [](int v) { return marshal(static_cast<E>(v)); },
                    [](const Bytes& b) { return static_cast<int>(unmarshal<E>(b)); }};
}

class OneByteEnum : public ::testing::TestWithParam<EnumCase>
{
};

TEST_P(OneByteEnum, largest_value_is_one_byte_and_the_next_is_refused)
{
    const EnumCase& c = GetParam();
    const Ice::Byte last = static_cast<Ice::Byte>(c.count - 1);
    EXPECT_EQ(c.write(c.count - 1), Bytes{last});
    EXPECT_EQ(c.read(Bytes{last}), c.count - 1);
    // The reader must reject the byte equal to the count, which is the first value without an
    // enumerator. The exception comes from inside unmarshal, before its check for leftover bytes.
    EXPECT_THROW(c.read(Bytes{static_cast<Ice::Byte>(c.count)}), Ice::MarshalException);
    // A value past the last enumerator exists in memory only where the
    // enumeration's range holds it: when the count is not a power of two.
    if ((c.count & (c.count - 1)) != 0) {
        // With 12 enumerators, 12 & 11 is 8, so this runs: the type needs four bits and can hold
        // 12. With 4 enumerators, 4 & 3 is 0 and the write is skipped, since two bits hold only 0
        // to 3 and casting 4 would be undefined.
        EXPECT_THROW(c.write(c.count), Ice::MarshalException);
    }
}

// The counts are written out by hand. If an enumerator is added to one of these types without
// raising its count here, the reader accepts the byte that the test expects to be refused, and the
// case fails.
INSTANTIATE_TEST_SUITE_P(
    Enumerations, OneByteEnum,
    ::testing::Values(enumCase<ZyrCore::DeviceType>("DeviceType", 12),
                      enumCase<ZyrCodec::ImageCodec>("ImageCodec", 4),
                      enumCase<Receiver::PamMessageStyle>("PamMessageStyle", 4),
                      enumCase<Receiver::ReceiverResponses>("ReceiverResponses", 9),
                      enumCase<Sender::ExperienceMode>("ExperienceMode", 3),
                      enumCase<SecurityNS::SecurityStatus>("SecurityStatus", 17),
                      enumCase<SecurityNS::AuthenticationMethod>("AuthenticationMethod", 6),
                      enumCase<Cursors::SenderType>("SenderType", 2),
                      enumCase<ZyrDisplay::DisplayOrientation>("DisplayOrientation", 4),
                      enumCase<ZyrDisplay::MultiDisplayMode>("MultiDisplayMode", 3),
                      enumCase<ZyrKeybdMouse::KeyInputEventType>("KeyInputEventType", 2),
                      enumCase<ZyrKeybdMouse::KeyInputEventValueType>("KeyInputEventValueType", 4),
                      enumCase<ZyrKeybdMouse::MouseInputEventType>("MouseInputEventType", 5),
                      enumCase<ZyrKeybdMouse::MouseButton>("MouseButton", 4),
                      enumCase<ZyrKeybdMouse::KeyValues>("KeyValues", 83),
                      enumCase<ZyrTralvic::IIceConnectFailedReason>("IIceConnectFailedReason", 14),
                      enumCase<ZyrTralvic::IIceDisconnectReason>("IIceDisconnectReason", 6),
                      enumCase<ZyrTralvic::IIcePamMessageStyle>("IIcePamMessageStyle", 4)),
    [](const auto& info) { return std::string(info.param.name); });

// The boundary test above cannot see two enumerators trading places, because the count stays the
// same. These checks pin single values, among them both ends of the run from KeyF1 at 32 to KeyF24
// at 55.
TEST(WireFormat, enumerators_keep_the_values_both_programs_agree_on)
{
    EXPECT_EQ(ZyrCore::DeviceType10, 10);
    EXPECT_EQ(ZyrCodec::CodecJpegLs, 3);
    EXPECT_EQ(SecurityNS::RaskConsoleEnabled, 10);
    EXPECT_EQ(SecurityNS::PasswordChangeRequired, 11);
    EXPECT_EQ(SecurityNS::OldPasswordInvalid, 13);
    EXPECT_EQ(SecurityNS::AuthenticatorPlugin, 5);
    EXPECT_EQ(ZyrKeybdMouse::KeyF1, 32);
    EXPECT_EQ(ZyrKeybdMouse::KeyF24, 55);
    EXPECT_EQ(ZyrKeybdMouse::KeyPad9, 73);
    EXPECT_EQ(ZyrKeybdMouse::KeyDeadAcute, 79);
    EXPECT_EQ(ZyrTralvic::ConnectFailedPasswordExpired, 2);
    EXPECT_EQ(ZyrTralvic::ConnectFailedNotAuthorized, 3);
    EXPECT_EQ(ZyrTralvic::ConnectFailedAccountLockedOut, 4);
    EXPECT_EQ(ZyrTralvic::ConnectFailedTimeout, 7);
    EXPECT_EQ(ZyrTralvic::DisconnectByClient, 1);
    EXPECT_EQ(ZyrTralvic::DisconnectConnectionError, 5);
}

// ---------------------------------------------------------------------------
// User exceptions: the 1.0 uses-classes flag, then one slice per class of the
// chain, most derived first, each its type id and a byte count of 4.

struct ExceptionCase
{
    const char* name;
    std::function<Bytes()> encode;
    // Type ids from the most derived class down to its base, in the order in which the slices are
    // written.
    std::vector<std::string> chain;
};

void PrintTo(const ExceptionCase& c, std::ostream* os)
{
    *os << c.name;
}

// The exception is created and written only when encode is called, for the same reason as in the
// layout table: the communicator does not exist while the parameter list is built.
template <class E>
ExceptionCase exceptionCase(const char* name, std::vector<std::string> chain)
{
    return ExceptionCase{name,
                         [] {
                             Ice::OutputStream out(ice().get());
                             out.writeException(E());
                             Bytes bytes;
                             out.finished(bytes);
                             return bytes;
                         },
                         std::move(chain)};
}

class UserExceptionWire : public ::testing::TestWithParam<ExceptionCase>
{
};

TEST_P(UserExceptionWire, writes_its_chain_of_empty_slices_and_reads_back_as_itself)
{
    const ExceptionCase& c = GetParam();
    Wire expected;
    // Zero says that no class instances follow the exception.
    expected.u8(0);
    for (const std::string& id : c.chain) {
        // The byte count of a slice includes its own four bytes, so 4 means a slice without
        // members. A member added to one of these exceptions would raise the count and break the
        // comparison.
        expected.str(id).i32(4);
    }
    const Bytes bytes = c.encode();
    EXPECT_EQ(bytes, expected.bytes());

    // The stream picks the class from the type id it reads and throws it. A reader that did not
    // know the first id would skip that slice and settle for a base class, so the id of the caught
    // exception is compared with the front of the chain. Returning without throwing is a failure
    // too.
    Ice::InputStream in(ice().get(), bytes);
    try {
        in.throwException();
        ADD_FAILURE() << "no exception read";
    } catch (const Ice::UserException& e) {
        EXPECT_EQ(e.ice_id(), c.chain.front());
    }
}

// Every chain has to repeat the inheritance of its class by hand: one id for a root exception, two
// for one derived from it.
INSTANTIATE_TEST_SUITE_P(
    Exceptions, UserExceptionWire,
    ::testing::Values(
        exceptionCase<ZyrCore::SessionException>("SessionException", {"::ZyrCore::SessionException"}),
        exceptionCase<ZyrCore::SessionConnectException>(
            "SessionConnectException", {"::ZyrCore::SessionConnectException", "::ZyrCore::SessionException"}),
        exceptionCase<ZyrCore::SessionAuthorizeException>(
            "SessionAuthorizeException", {"::ZyrCore::SessionAuthorizeException", "::ZyrCore::SessionException"}),
        exceptionCase<Sender::DisplayException>("DisplayException", {"::Sender::DisplayException"}),
        exceptionCase<Sender::DisplayResolutionNotSupportedException>(
            "DisplayResolutionNotSupportedException",
            {"::Sender::DisplayResolutionNotSupportedException", "::Sender::DisplayException"}),
        exceptionCase<Sender::DisplayResolutionNotAuthorizedException>(
            "DisplayResolutionNotAuthorizedException",
            {"::Sender::DisplayResolutionNotAuthorizedException", "::Sender::DisplayException"}),
        exceptionCase<ZyrTralvic::IIceException>("IIceException", {"::ZyrTralvic::IIceException"}),
        exceptionCase<ZyrTralvic::IIcePendingException>(
            "IIcePendingException", {"::ZyrTralvic::IIcePendingException", "::ZyrTralvic::IIceException"}),
        exceptionCase<ZyrTralvic::IIceFailedException>(
            "IIceFailedException", {"::ZyrTralvic::IIceFailedException", "::ZyrTralvic::IIceException"}),
        exceptionCase<ZyrTralvic::IIceNotAuthorizedException>(
            "IIceNotAuthorizedException",
            {"::ZyrTralvic::IIceNotAuthorizedException", "::ZyrTralvic::IIceException"}),
        exceptionCase<ZyrTralvic::IIceInvalidArgumentException>(
            "IIceInvalidArgumentException",
            {"::ZyrTralvic::IIceInvalidArgumentException", "::ZyrTralvic::IIceException"}),
        exceptionCase<ZyrTralvic::IIceOutOfMemoryException>(
            "IIceOutOfMemoryException",
            {"::ZyrTralvic::IIceOutOfMemoryException", "::ZyrTralvic::IIceException"})),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The display resolution travels as a class instance of encoding 1.0.

TEST(WireFormat, display_properties_class_travels_as_a_10_instance)
{
    Ice::OutputStream out(ice().get());
    // Writing a class pointer puts only a reference into the stream and queues the instance
    // itself.
    out.write(Sender::IDisplayPropertiesPtr(new Sender::IDisplayProperties(1920, 1080)));
    // Appends the queued instances. Without this call the bytes would end after the four-byte
    // reference.
    out.writePendingValues();
    Bytes bytes;
    out.finished(bytes);

    // Each slice starts with a zero byte, which says that the type id follows as a string and not
    // as an index. The first slice counts 12 bytes: its own count and two integers. The closing
    // ::Ice::Object slice counts 5: its count and one byte for an empty list.
    const Bytes expected = Wire()
                               .i32(-1)  // reference to instance 1
                               .size(1)  // one pending instance
                               .i32(1)   // its id
                               .u8(0).str("::Sender::IDisplayProperties").i32(12).i32(1920).i32(1080)
                               .u8(0).str("::Ice::Object").i32(5).size(0)
                               .size(0)  // no more instances
                               .bytes();
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(Sender::IDisplayProperties::ice_staticId(), "::Sender::IDisplayProperties");

    Ice::InputStream in(ice().get(), bytes);
    Sender::IDisplayPropertiesPtr props;
    // Only registers where the instance is to be stored. The pointer is filled in once
    // readPendingValues has read the instance, so both calls are needed, in this order.
    in.read(props);
    in.readPendingValues();
    ASSERT_TRUE(props);
    EXPECT_EQ(props->width, 1920);
    EXPECT_EQ(props->height, 1080);
}

} // namespace
