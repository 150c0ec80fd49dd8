/*
 * Prints URBs as readable text on standard output. A trace looks up the URB's function code in a
 * table, whose row gives the name for the headline and the form that selects the field printers.
 * Fields of a trace are read through UrbView, so one that a short message lacks prints as 0, while
 * the dumps of raw records work on a pointer and a size and check bounds themselves. Each public
 * printer takes the stream lock where it prints several lines, and the lock may be nested.
 */
#include "UsbDebug.h"

#include "UrbView.h"
#include "UsbProtocolMsg.h"
#include "UsbWire.h"

#include <algorithm>
#include <cstdio>

using namespace UsbWire;

int usb_debug = 0;

namespace {

// Which fields a function's URB carries beyond its header.
enum class Form { None, Selection, Pipe, Frame, Control, Transfer, Isoch, Descriptor, Feature, Status, Vendor };

// One row per known function code: the code is the search key, the name goes into the trace
// headline and the form tells details() which fields to print.
struct FunctionInfo
{
    std::uint16_t code;
    const char* name;
    Form form;
};

// Searched from the top, so the first row with a code wins. A code without a row is still traced,
// but under the unknown name and with the header fields alone.
const FunctionInfo Functions[] = {
    {SelectConfiguration, "URB_FUNCTION_SELECT_CONFIGURATION", Form::Selection},
    {SelectInterface, "URB_FUNCTION_SELECT_INTERFACE", Form::Selection},
    {AbortPipe, "URB_FUNCTION_ABORT_PIPE", Form::Pipe},
    {GetCurrentFrameNumber, "URB_FUNCTION_GET_CURRENT_FRAME_NUMBER", Form::Frame},
    {ControlTransfer, "URB_FUNCTION_CONTROL_TRANSFER", Form::Control},
    {BulkOrInterruptTransfer, "URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER", Form::Transfer},
    {IsochTransfer, "URB_FUNCTION_ISOCH_TRANSFER", Form::Isoch},
    {GetDescriptorFromDevice, "URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE", Form::Descriptor},
    {SetFeatureToDevice, "URB_FUNCTION_SET_FEATURE_TO_DEVICE", Form::Feature},
    {SetFeatureToInterface, "URB_FUNCTION_SET_FEATURE_TO_INTERFACE", Form::Feature},
    {SetFeatureToEndpoint, "URB_FUNCTION_SET_FEATURE_TO_ENDPOINT", Form::Feature},
    {ClearFeatureToDevice, "URB_FUNCTION_CLEAR_FEATURE_TO_DEVICE", Form::Feature},
    {ClearFeatureToInterface, "URB_FUNCTION_CLEAR_FEATURE_TO_INTERFACE", Form::Feature},
    {ClearFeatureToEndpoint, "URB_FUNCTION_CLEAR_FEATURE_TO_ENDPOINT", Form::Feature},
    {GetStatusFromDevice, "URB_FUNCTION_GET_STATUS_FROM_DEVICE", Form::Status},
    {GetStatusFromInterface, "URB_FUNCTION_GET_STATUS_FROM_INTERFACE", Form::Status},
    {GetStatusFromEndpoint, "URB_FUNCTION_GET_STATUS_FROM_ENDPOINT", Form::Status},
    {VendorDevice, "URB_FUNCTION_VENDOR_DEVICE", Form::Vendor},
    {VendorInterface, "URB_FUNCTION_VENDOR_INTERFACE", Form::Vendor},
    {VendorEndpoint, "URB_FUNCTION_VENDOR_ENDPOINT", Form::Vendor},
    {ClassDevice, "URB_FUNCTION_CLASS_DEVICE", Form::Vendor},
    {ClassInterface, "URB_FUNCTION_CLASS_INTERFACE", Form::Vendor},
    {ClassEndpoint, "URB_FUNCTION_CLASS_ENDPOINT", Form::Vendor},
    {ResetPipe, "URB_FUNCTION_RESET_PIPE", Form::Pipe},
    {ClassOther, "URB_FUNCTION_CLASS_OTHER", Form::Vendor},
    {VendorOther, "URB_FUNCTION_VENDOR_OTHER", Form::Vendor},
    {GetStatusFromOther, "URB_FUNCTION_GET_STATUS_FROM_OTHER", Form::Status},
    {ClearFeatureToOther, "URB_FUNCTION_CLEAR_FEATURE_TO_OTHER", Form::Feature},
    {SetFeatureToOther, "URB_FUNCTION_SET_FEATURE_TO_OTHER", Form::Feature},
    {GetDescriptorFromEndpoint, "URB_FUNCTION_GET_DESCRIPTOR_FROM_ENDPOINT", Form::Descriptor},
    {GetDescriptorFromInterface, "URB_FUNCTION_GET_DESCRIPTOR_FROM_INTERFACE", Form::Descriptor},
};

// The pointer leads into the static table and stays valid for the whole run. It is nullptr for an
// unknown code, which both callers test.
const FunctionInfo* infoOf(std::uint16_t function)
{
    for (const FunctionInfo& info : Functions)
        if (info.code == function)
            return &info;
    return nullptr;
}

// printf's %llu and %llx need exactly this type, whereas std::uint64_t is unsigned long on some
// platforms.
unsigned long long wide(std::uint64_t value)
{
    return static_cast<unsigned long long>(value);
}

// Keeps the lines of one message together on standard output.
class StdoutLock final
{
public:
    // The stream lock counts per thread, so dump_buffer can take it again while trace() already
    // holds it; other threads wait until the outermost lock is gone.
    StdoutLock() { flockfile(stdout); }
    ~StdoutLock()
    {
        // Flushing comes before unlocking, so the text is handed over before another thread can
        // add its own.
        std::fflush(stdout);
        funlockfile(stdout);
    }
    // A copy would unlock the stream a second time.
    StdoutLock(const StdoutLock&) = delete;
    StdoutLock& operator=(const StdoutLock&) = delete;
};

// The number of URB bytes the message holds.
std::size_t urbBytes(UsbProtocolMsg& message)
{
    // The comparison keeps the unsigned subtraction from wrapping to a huge size when the message
    // ends before its URB.
    return message.GetLength() > UrbAt ? message.GetLength() - UrbAt : 0;
}

void transferFields(const UrbView& urb)
{
    std::printf("\tPipeHandle = 0x%llx, TransferFlags = 0x%llx, TransferBufferLength = %u, TransferBuffer = %llu\n",
                wide(urb.u64(Urb::PipeHandle)), wide(urb.u64(Urb::TransferFlags)),
                urb.u32(Urb::TransferBufferLength), wide(urb.u64(Urb::TransferBuffer)));
}

void isochFields(const UrbView& urb)
{
    // Read as signed, so a count with the top bit set prints as negative and the loop below does
    // not run.
    const auto packets = static_cast<std::int32_t>(urb.u32(Urb::NumberOfPackets));
    std::printf("\tStartFrame = %d, NumberOfPackets = %d, ErrorCount = %d\n",
                static_cast<std::int32_t>(urb.u32(Urb::StartFrame)), packets,
                static_cast<std::int32_t>(urb.u32(Urb::ErrorCount)));
    for (std::int32_t i = 0; i < packets; ++i) {
        const std::size_t at = Urb::IsoPackets + static_cast<std::size_t>(i) * Urb::IsoPacketSize;
        // The count comes from the message and may promise more packets than are there. Stopping
        // at the first one not fully held keeps a count of a million from printing a million lines
        // of zeros.
        if (!urb.has(at, Urb::IsoPacketSize))
            break;
        std::printf("\tIsoPacket[%d]: Offset = %llu, Length = %llu, Status = 0x%llx\n", i,
                    wide(urb.u64(at + Urb::IsoPacketOffset)), wide(urb.u64(at + Urb::IsoPacketLength)),
                    wide(urb.u64(at + Urb::IsoPacketStatus)));
    }
}

// Handles the forms that details() passes on from its own default case; whatever is not a
// descriptor, feature or status request is printed as a vendor or class request.
void requestFields(const UrbView& urb, Form form)
{
    switch (form) {
    case Form::Descriptor:
        std::printf("\tIndex = %u, DescriptorType = %u, LanguageId = 0x%04x\n", urb.u8(Urb::DescriptorIndex),
                    urb.u8(Urb::DescriptorType), urb.u16(Urb::LanguageId));
        break;
    case Form::Feature:
        std::printf("\tFeatureSelector = %u, Index = %u\n", urb.u16(Urb::FeatureSelector), urb.u16(Urb::FeatureIndex));
        break;
    case Form::Status:
        std::printf("\tIndex = %u\n", urb.u16(Urb::StatusIndex));
        break;
    default: // vendor or class
        std::printf("\tRequest = 0x%02x, Value = 0x%04x, Index = 0x%04x\n", urb.u8(Urb::VendorRequest),
                    urb.u16(Urb::VendorValue), urb.u16(Urb::VendorIndex));
    }
}

void setupPacket(const UrbView& urb)
{
    std::printf("\tSetupPacket =");
    // A setup packet is 8 bytes long. Each byte is checked on its own, so a message that ends
    // within the packet shows 00 for the rest.
    for (std::size_t i = 0; i < 8; ++i)
        std::printf(" %02x", urb.u8(Urb::SetupPacket + i));
    std::printf("\n");
}

// Runs under the lock trace() holds, which keeps these lines directly below their headline.
void details(UsbProtocolMsg& message, const UrbView& urb)
{
    std::printf("\tMsgSize = %u, Length = %u, Function = 0x%02x, Status = 0x%llx\n", message.GetMsgSize(),
                urb.u16(Urb::Length), urb.function(), wide(urb.u64(Urb::Status)));
    const FunctionInfo* info = infoOf(urb.function());
    // An unknown code is treated as Form::None, so no case below is reached with a null info, and
    // the default case can use info->form.
    switch (info ? info->form : Form::None) {
    case Form::None:
        break;
    case Form::Selection:
        // The dump covers what the message really holds, not the Length the URB states. The cap of
        // 1 MiB limits the output and keeps the value within int.
        dump_buffer(urb.at(0), static_cast<int>(std::min<std::size_t>(urbBytes(message), 1u << 20)));
        break;
    case Form::Pipe:
        std::printf("\tPipeHandle = 0x%llx\n", wide(urb.u64(Urb::PipeHandle)));
        break;
    case Form::Frame:
        std::printf("\tFrameNumber = %d\n", static_cast<std::int32_t>(urb.u32(Urb::FrameNumber)));
        break;
    case Form::Control:
        transferFields(urb);
        setupPacket(urb);
        break;
    case Form::Transfer:
        transferFields(urb);
        break;
    case Form::Isoch:
        transferFields(urb);
        isochFields(urb);
        break;
    // Descriptor, feature, status, vendor and class requests all have the common transfer fields,
    // followed by their own.
    default:
        transferFields(urb);
        requestFields(urb, info->form);
    }
}

void trace(const char* direction, UsbProtocolMsg& message)
{
    // Tested before the view and the lock are made, so a silent level costs no locking.
    if (usb_debug < 1)
        return;
    const UrbView urb(message);
    StdoutLock lock;
    std::printf("%s%u(device = %u) %s\n", direction, urb.sequenceNum(), urb.deviceNum(),
                urb_function_name(urb.function()));
    if (usb_debug >= 2)
        details(message, urb);
}

} // namespace

// Does not look at usb_debug, so the caller decides whether to dump. The caller also vouches that
// size bytes are readable; a size of zero or below prints nothing.
void dump_buffer(const void* buffer, int size)
{
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    StdoutLock lock;
    // For 20 bytes this prints two lines, labelled 0 and 10 in hexadecimal, the second with the
    // four remaining bytes.
    for (int line = 0; line < size; line += 16) {
        std::printf("\t    %x:", line);
        for (int i = line; i < size && i < line + 16; ++i)
            std::printf(" %02x", bytes[i]);
        std::printf("\n");
    }
}

void trace_wdm_request(UsbProtocolMsg& request)
{
    trace(">> WDM MSG # ", request);
}

void trace_wdm_reply(UsbProtocolMsg& reply)
{
    trace("<< WDM MSG # ", reply);
}

// The result is never null, so it can go straight to a %s.
const char* urb_function_name(std::uint16_t function)
{
    const FunctionInfo* info = infoOf(function);
    return info ? info->name : "unknown URB function";
}

// Prints at any level, as dump_buffer does. The lock is held across the nested dumps, so the
// descriptor and the interface records come out as one block.
void dump_select_config_msg(UsbProtocolMsg& message)
{
    const UrbView urb(message);
    const std::size_t held = urbBytes(message);
    StdoutLock lock;
    const std::uint64_t descriptor = urb.u64(Urb::ConfigurationDescriptor);
    std::printf("\tSelect configuration: Length = %u, ConfigurationDescriptor = %llu, ConfigurationHandle = 0x%llx\n",
                urb.u16(Urb::Length), wide(descriptor), wide(urb.u64(Urb::ConfigurationHandle)));
    // The descriptor field is an offset from the start of the URB, not an address. Zero stands for
    // no descriptor, and an offset at or past the held bytes is skipped; otherwise dump_config
    // gets only the bytes from there to the end of the message.
    if (descriptor != 0 && descriptor < held)
        dump_config(urb.at(static_cast<std::size_t>(descriptor)), held - static_cast<std::size_t>(descriptor));
    // The walk ends at the URB's stated Length or at the end of the message, whichever comes
    // first.
    const std::size_t end = std::min<std::size_t>(urb.u16(Urb::Length), held);
    std::size_t at = Urb::ConfigurationInterfaces;
    // Records lie back to back, each starting with its own length: one of 80 bytes at offset 200
    // puts the next at 280. A length that leads past end simply fails this test on the next round.
    while (at + InterfaceRecordHead <= end) {
        dump_interface_data(urb.at(at), end - at);
        const std::size_t length = urb.u16(at);
        // Without this test a length of 0 would leave the offset unchanged and the loop would
        // never end.
        if (length < InterfaceRecordHead)
            break; // a record that does not say how long it is ends the walk
        at += length;
    }
}

void dump_config(const unsigned char* descriptor, std::size_t size)
{
    // A configuration descriptor's fixed part is 9 bytes, and the highest index read below is 8.
    if (size < 9) {
        std::printf("\tConfiguration descriptor: %zu bytes only\n", size);
        return;
    }
    std::printf("\tConfiguration descriptor: bLength = %u, bDescriptorType = %u, wTotalLength = %u, "
                "bNumInterfaces = %u, bConfigurationValue = %u, iConfiguration = %u, bmAttributes = 0x%02x, "
                "MaxPower = %u\n",
                descriptor[0], descriptor[1], get16(descriptor + 2), descriptor[4], descriptor[5], descriptor[6],
                descriptor[7], descriptor[8]);
}

void dump_interface_data(const unsigned char* record, std::size_t size)
{
    if (size < InterfaceRecordHead) {
        std::printf("\tInterface: %zu bytes only\n", size);
        return;
    }
    // Pipes must lie within both the record's stated length and the bytes the caller has, so the
    // smaller of the two is the limit.
    const std::size_t length = std::min<std::size_t>(get16(record), size);
    const std::uint64_t pipes = get64(record + 16);
    std::printf("\tInterface: Length = %u, InterfaceNumber = %u, AlternateSetting = %u, Class = 0x%02x, "
                "SubClass = 0x%02x, Protocol = 0x%02x, InterfaceHandle = 0x%llx, NumberOfPipes = %llu\n",
                get16(record), record[2], record[3], record[4], record[5], record[6], wide(get64(record + 8)),
                wide(pipes));
    // The count is 64 bits wide and taken from the record as sent. The fits test ends the loop at
    // the first pipe record that is not wholly inside the limit, whatever the count says.
    for (std::uint64_t i = 0; i < pipes; ++i) {
        const std::size_t at = InterfaceRecordHead + static_cast<std::size_t>(i) * PipeRecordSize;
        if (!fits(length, at, PipeRecordSize))
            break;
        const unsigned char* pipe = record + at;
        std::printf("\t    Pipe %llu: MaximumPacketSize = %u, EndpointAddress = 0x%02x, Interval = %u, PipeType = %u, "
                    "PipeHandle = 0x%llx, MaximumTransferSize = %llu, PipeFlags = 0x%llx\n",
                    wide(i), get16(pipe), pipe[2], pipe[3], get32(pipe + 4), wide(get64(pipe + 8)),
                    wide(get64(pipe + 16)), wide(get64(pipe + 24)));
    }
}

void dump_interface(const unsigned char*, std::size_t)
{
}
