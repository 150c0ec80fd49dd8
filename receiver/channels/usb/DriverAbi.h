#pragma once

#include <cstddef>
#include <cstdint>

// What the USB redirection kernel driver and the receiver share: the request
// numbers of the control node and of the per-device nodes, the argument blocks
// of those requests, and the records written to and read from a device node.
// Everything is raw memory in the machine's own byte order; addresses are 64
// bits wide and point into the receiver's own memory. The fake driver of the
// tests reads the same structures.
namespace DriverAbi {

// Requests of the type letter 'R'. The read-write ones all declare an 8-byte
// argument, whatever the block's real size; the argument is the block's address.
constexpr unsigned long OwnerQuery = 0xC0085200ul; // control node: pid of the owner
constexpr unsigned long Register = 0x5200ul;
constexpr unsigned long MarkUnclaimed = 0x5201ul;
constexpr unsigned long GetDescriptor = 0xC0085210ul;
constexpr unsigned long SetConfiguration = 0xC0085211ul;
constexpr unsigned long SetInterface = 0xC0085212ul;
constexpr unsigned long VendorClassRead = 0xC0085213ul;
constexpr unsigned long VendorClassWrite = 0xC0085214ul;
constexpr unsigned long Feature = 0xC0085215ul;
constexpr unsigned long PipeRequest = 0xC0085216ul;
constexpr unsigned long CancelTransfer = 0xC0085217ul;
constexpr unsigned long GetIsoFrame = 0xC0085218ul;
constexpr unsigned long ControlRead = 0xC0085219ul;
constexpr unsigned long ControlWrite = 0xC008521Aul;

// The owner query's answer: the owner's process id in the first four bytes.
struct OwnerBlock
{
    std::int32_t pid;
    std::int32_t reserved;
};

// GetDescriptor: the block, followed by a data area of the requested length.
struct DescriptorBlock
{
    std::uint8_t requestType;
    std::uint8_t padding1[3];
    std::int32_t descriptorType; // the type byte widened with its sign
    std::uint8_t index;
    std::uint8_t padding2[3];
    std::int32_t length;
    std::uint16_t language;
    std::uint16_t padding3;
    std::int32_t returned; // written by the driver
};

// ControlRead, ControlWrite, VendorClassRead, VendorClassWrite: the block,
// followed by a data area of the data length for the two reading requests.
struct ControlBlock
{
    std::uint8_t setup[8];
    std::int32_t length;
    std::uint32_t padding1;
    std::uint64_t data; // address of the data to send (writing requests)
    std::uint16_t transferred; // written by the driver (reading requests)
    std::uint8_t padding2[6];
};

struct ConfigurationBlock
{
    std::int32_t value;
};

struct InterfaceBlock
{
    std::uint8_t interfaceNumber;
    std::uint8_t alternateSetting;
};

struct FeatureBlock
{
    std::int32_t set; // 1 set, 0 clear
    std::uint8_t recipient;
    std::uint8_t padding;
    std::uint16_t selector;
    std::uint16_t index;
};

struct PipeBlock
{
    std::int32_t operation; // 0 abort, 1 reset
    std::uint16_t endpoint;
    std::uint16_t padding;
};

struct CancelBlock
{
    std::uint32_t sequence;
    std::uint32_t endpoint;
};

struct FrameBlock
{
    std::int32_t frame; // written by the driver
};

enum TransferKind : std::uint32_t { BulkTransfer = 0, IsoTransfer = 1 };

} // namespace DriverAbi

// The transfer record, written to a device node in one 48-byte write to start a
// bulk, interrupt or isochronous transfer.
struct UsbDriverReq
{
    std::uint32_t length; // 48
    std::uint32_t sequence;
    std::uint32_t kind;
    std::uint32_t pipe;      // endpoint address
    std::uint32_t direction; // 1 device to host, 0 host to device
    std::uint32_t bufferLength;
    std::uint64_t buffer;     // address of the transfer buffer
    std::uint32_t startFrame; // all ones: as soon as possible
    std::uint32_t packets;
    std::uint64_t frames; // address of the UsbDriverIsoFrame array
};

// One isochronous packet of a transfer record's packet array.
struct UsbDriverIsoFrame
{
    std::uint32_t offset;      // in the transfer buffer
    std::uint32_t length;
    std::uint32_t transferred; // written by the driver
    std::uint32_t status;      // written by the driver: 0 success
};

// The completion record, read from a device node: 20 bytes.
struct UsbDriverResp
{
    std::uint32_t sequence;
    std::int32_t actualLength;
    std::int32_t status; // 0, or a negated Linux error number
    std::int32_t startFrame;
    std::int32_t errorCount;
};

static_assert(sizeof(DriverAbi::DescriptorBlock) == 24, "descriptor block");
static_assert(offsetof(DriverAbi::DescriptorBlock, returned) == 20, "descriptor count");
static_assert(sizeof(DriverAbi::ControlBlock) == 32, "control block");
static_assert(offsetof(DriverAbi::ControlBlock, transferred) == 24, "control count");
static_assert(offsetof(DriverAbi::FeatureBlock, selector) == 6, "feature selector");
static_assert(offsetof(DriverAbi::FeatureBlock, index) == 8, "feature index");
static_assert(sizeof(DriverAbi::PipeBlock) == 8, "pipe block");
static_assert(sizeof(DriverAbi::CancelBlock) == 8, "cancel block");
static_assert(sizeof(UsbDriverReq) == 48, "transfer record");
static_assert(offsetof(UsbDriverReq, buffer) == 24 && offsetof(UsbDriverReq, frames) == 40, "transfer record");
static_assert(sizeof(UsbDriverIsoFrame) == 16, "packet entry");
static_assert(sizeof(UsbDriverResp) == 20, "completion record");
