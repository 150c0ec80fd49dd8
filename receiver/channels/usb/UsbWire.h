#pragma once

#include <cstddef>
#include <cstdint>

// The byte layout of the USB protocol messages exchanged with the sender:
// field offsets, codes and little-endian access. Every multi-byte field is
// little-endian and nothing is padded. Message offsets count from the first
// byte of the message; URB offsets from the first byte of the URB, which a WDM
// message carries at offset 20.
namespace UsbWire {

// Common header, first in every message.
constexpr std::size_t MsgSizeAt = 0;
constexpr std::size_t VersionAt = 4;
constexpr std::size_t MsgTypeAt = 8;
constexpr std::size_t SequenceNumAt = 12;
constexpr std::size_t HeaderSize = 16;
constexpr std::uint32_t Version = 1;

enum MsgType : std::uint32_t { ControlMessage = 2, WdmMessage = 3, UsbMessage = 4 };

// Control messages.
constexpr std::size_t ControlLengthAt = 16;
constexpr std::size_t ControlCodeAt = 18;
enum ControlCode : std::uint32_t { Connect = 1, Cancel = 2, DisableDevice = 3, ConnectEx = 4 };

// Connect and connect-ex notices (receiver to sender).
constexpr std::size_t EventAt = 22;
constexpr std::size_t ConnectDeviceNumAt = 26;
constexpr std::size_t VendorIdAt = 30;
constexpr std::size_t ProductIdAt = 32;
constexpr std::size_t DeviceFlagsAt = 34;
constexpr std::size_t ConnectSize = 54;
constexpr std::size_t ConnectExSize = 38;
constexpr std::uint16_t ConnectControlLength = 20;
enum HotPlugEvent : std::uint32_t { DeviceArrived = 1, DeviceRemoved = 2 };

// Cancel and disable-device (sender to receiver).
constexpr std::size_t ControlDeviceNumAt = 22;
constexpr std::size_t CancelSequenceNumAt = 30;
constexpr std::size_t CancelPipeHandleAt = 34;
constexpr std::size_t CancelSize = 42;
constexpr std::size_t DisableDeviceSize = 26;

// WDM and USB messages: the device number, then the URB (or the USB body).
constexpr std::size_t WdmDeviceNumAt = 16;
constexpr std::size_t UrbAt = 20;

// The URB, offsets from its first byte. Windows LONG, ULONG, USBD_STATUS,
// handle and pointer fields take 8 bytes; a pointer field holds an offset from
// the URB's first byte.
namespace Urb {
constexpr std::size_t Length = 0;
constexpr std::size_t Function = 2;
constexpr std::size_t Status = 4;
constexpr std::size_t HeaderSize = 28;
// Transfer URBs.
constexpr std::size_t PipeHandle = 28;
constexpr std::size_t TransferFlags = 36;
constexpr std::size_t TransferBufferLength = 44;
constexpr std::size_t TransferBuffer = 52;
constexpr std::size_t TransferBufferMDL = 60;
constexpr std::size_t UrbLink = 68;
constexpr std::size_t Hca = 76;
constexpr std::size_t HcaSecondWord = 84;
constexpr std::size_t SetupPacket = 140;
constexpr std::size_t ControlTransferSize = 148;
constexpr std::size_t BulkTransferSize = 140;
// Isochronous transfer.
constexpr std::size_t StartFrame = 140;
constexpr std::size_t NumberOfPackets = 148;
constexpr std::size_t ErrorCount = 156;
constexpr std::size_t IsoPackets = 164;
constexpr std::size_t IsoPacketSize = 24;
constexpr std::size_t IsoPacketOffset = 0;
constexpr std::size_t IsoPacketLength = 8;
constexpr std::size_t IsoPacketStatus = 16;
// Descriptor, feature, status and vendor or class requests (URB length 148).
constexpr std::size_t DescriptorIndex = 142;
constexpr std::size_t DescriptorType = 143;
constexpr std::size_t LanguageId = 144;
constexpr std::size_t FeatureSelector = 142;
constexpr std::size_t FeatureIndex = 144;
constexpr std::size_t StatusIndex = 144;
constexpr std::size_t VendorRequest = 141;
constexpr std::size_t VendorValue = 142;
constexpr std::size_t VendorIndex = 144;
// Select configuration and select interface.
constexpr std::size_t ConfigurationDescriptor = 28;
constexpr std::size_t ConfigurationHandle = 36;
constexpr std::size_t ConfigurationInterfaces = 44;
constexpr std::size_t SelectInterfaceRecord = 36;
// Pipe request (length 44) and frame number (length 36).
constexpr std::size_t PipeReserved = 36;
constexpr std::size_t PipeRequestSize = 44;
constexpr std::size_t FrameNumber = 28;
constexpr std::size_t FrameNumberSize = 36;
} // namespace Urb

// TransferFlags bits.
constexpr std::uint64_t TransferDirectionIn = 1;
constexpr std::uint64_t TransferShortOk = 2;
constexpr std::uint64_t TransferStartIsoAsap = 4;

// Configuration, interface and pipe handles: opaque 8-byte values that the
// receiver hands out and the sender copies into later requests.
using UsbHandle = std::uint64_t;
// The pipe handle of the default control pipe.
constexpr UsbHandle DefaultPipeHandle = 0xFFFFFFFEu;
// The pipe handle that stands for every pipe (a request thread serving all pipes).
constexpr UsbHandle AnyPipe = ~UsbHandle(0);

// The URB function codes the receiver knows.
enum UrbFunction : std::uint16_t {
    SelectConfiguration = 0x00,
    SelectInterface = 0x01,
    AbortPipe = 0x02,
    GetCurrentFrameNumber = 0x07,
    ControlTransfer = 0x08,
    BulkOrInterruptTransfer = 0x09,
    IsochTransfer = 0x0A,
    GetDescriptorFromDevice = 0x0B,
    SetFeatureToDevice = 0x0D,
    SetFeatureToInterface = 0x0E,
    SetFeatureToEndpoint = 0x0F,
    ClearFeatureToDevice = 0x10,
    ClearFeatureToInterface = 0x11,
    ClearFeatureToEndpoint = 0x12,
    GetStatusFromDevice = 0x13,
    GetStatusFromInterface = 0x14,
    GetStatusFromEndpoint = 0x15,
    VendorDevice = 0x17,
    VendorInterface = 0x18,
    VendorEndpoint = 0x19,
    ClassDevice = 0x1A,
    ClassInterface = 0x1B,
    ClassEndpoint = 0x1C,
    ResetPipe = 0x1E,
    ClassOther = 0x1F,
    VendorOther = 0x20,
    GetStatusFromOther = 0x21,
    ClearFeatureToOther = 0x22,
    SetFeatureToOther = 0x23,
    GetDescriptorFromEndpoint = 0x24,
    GetDescriptorFromInterface = 0x28,
};

// The interface record (_USBD_INTERFACE_INFORMATION) and its pipe entries.
constexpr std::size_t InterfaceRecordHead = 24;
constexpr std::size_t PipeRecordSize = 32;

// The control-transfer reply: URB of 148 bytes, then the data.
constexpr std::size_t ControlReplySize = UrbAt + Urb::ControlTransferSize;

inline std::uint16_t get16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t get32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t get64(const unsigned char* p)
{
    return static_cast<std::uint64_t>(get32(p)) | (static_cast<std::uint64_t>(get32(p + 4)) << 32);
}

inline void put16(unsigned char* p, std::uint16_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

inline void put32(unsigned char* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline void put64(unsigned char* p, std::uint64_t value)
{
    put32(p, static_cast<std::uint32_t>(value));
    put32(p + 4, static_cast<std::uint32_t>(value >> 32));
}

// A signed 32-bit value written into an 8-byte field, sign-extended.
inline void putSigned64(unsigned char* p, std::int32_t value)
{
    put64(p, static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
}

// True when [offset, offset + length) lies within size bytes, without overflow.
inline bool fits(std::size_t size, std::uint64_t offset, std::uint64_t length)
{
    return offset <= size && length <= size - offset;
}

} // namespace UsbWire
