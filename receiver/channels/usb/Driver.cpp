/*
 * Turns method calls into ioctls and 48-byte writes on one device node. connect_device must come
 * first: it sets the descriptor and the UsbDriver seam the requests go through, and valid() stops
 * them until then. Synchronous commands fill a block and pass through command, or through
 * readCommand when data comes back behind the block. A transfer runs in two halves: a write
 * request hands the driver a record that names the caller's buffer, and read_msg_response later
 * fetches a completion.
 */
#include "Driver.h"

#include "DriverAbi.h"
#include "SysException.h"
#include "TimerException.h"
#include "UsbDriver.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

using ZyrUtilities::SysException;

namespace {

// Widens a pointer to the 64-bit address field of the blocks; the step through uintptr_t keeps the
// conversion well defined where pointers are narrower.
std::uint64_t address(const void* pointer)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// Takes all eight setup bytes, the length field in bytes 6 and 7 included, so the caller's array
// must hold at least eight.
void copySetup(std::uint8_t* destination, const unsigned char* setup)
{
    std::memcpy(destination, setup, 8);
}

// The first six setup bytes of a vendor or class request; the length travels
// in the block's length field.
void vendorSetup(std::uint8_t* setup, unsigned char requestType, unsigned char request, unsigned short value,
                 unsigned short index)
{
    setup[0] = requestType;
    setup[1] = request;
    // Low byte first, whatever the machine's byte order: a value of 0x0302 gives setup[2] = 0x02
    // and setup[3] = 0x03.
    setup[2] = static_cast<std::uint8_t>(value);
    setup[3] = static_cast<std::uint8_t>(value >> 8);
    setup[4] = static_cast<std::uint8_t>(index);
    setup[5] = static_cast<std::uint8_t>(index >> 8);
}

UsbDriverReq transferRecord(std::uint32_t kind, int sequence, int pipe, int direction, int length,
                            unsigned char* buffer)
{
    // Zeroed first, so a bulk record goes out with startFrame, packets and frames at 0; the
    // isochronous request fills these in afterwards.
    UsbDriverReq record{};
    record.length = sizeof record;
    record.sequence = static_cast<std::uint32_t>(sequence);
    record.kind = kind;
    record.pipe = static_cast<std::uint32_t>(pipe);
    record.direction = static_cast<std::uint32_t>(direction);
    record.bufferLength = static_cast<std::uint32_t>(length);
    record.buffer = address(buffer);
    return record;
}

} // namespace

Driver::Driver() = default;

Driver::~Driver()
{
    if (m_fd >= 0)
        m_system->close(m_fd);
}

void Driver::connect_device(const std::string& path)
{
    m_system = &UsbDriver::current();
    // Because the node is non-blocking, an idle read returns EAGAIN at once, and the timeout in
    // read_msg_response decides how long to wait.
    const int fd = m_system->open(path, O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        m_fd = -1;
        throw SysException("Open failed", errno);
    }
    // Stored before registering, so that the destructor still closes the node when the Register
    // ioctl fails and this method throws.
    m_fd = fd;
    if (m_system->ioctl(m_fd, DriverAbi::Register, nullptr) != 0)
        throw SysException("ioctl USBRD_REGISTER failed", errno);
}

void Driver::valid() const
{
    // Also guards m_system, which is null until connect_device sets it; callers must check here
    // before they touch either member.
    if (m_fd < 0)
        throw ZyrUtilities::Exception("Invalid driver connection");
}

// With negativeOnly a positive result counts as success and is returned; without it anything but 0
// throws. The control and vendor writes use the lenient form, the remaining commands the strict
// one.
int Driver::command(unsigned long request, void* block, const char* text, bool negativeOnly)
{
    valid();
    const int result = m_system->ioctl(m_fd, request, block);
    if (negativeOnly ? result < 0 : result != 0)
        throw SysException(text, errno);
    return result;
}

// Sends a block with a data area behind it and copies the answer out. countAt is the offset of the
// driver's byte count in the block, and wideCount tells whether that count has 32 or 16 bits.
int Driver::readCommand(unsigned long request, std::size_t blockSize, std::size_t countAt, bool wideCount,
                        const void* head, std::size_t headSize, char* buffer, int length, const char* allocText,
                        const char* failText)
{
    valid();
    // A negative length would turn into a huge size_t in the allocation below; it is refused with
    // EINVAL, as no call has set errno here.
    if (length < 0)
        throw SysException(allocText, EINVAL);
    // Header and data must be contiguous: an 18-byte descriptor needs 24 + 18 = 42 bytes, with the
    // data starting at offset 24. A length of 0 leaves just the header.
    auto* block = static_cast<unsigned char*>(std::calloc(blockSize + static_cast<std::size_t>(length), 1));
    if (!block)
        throw SysException(allocText, errno);
    std::memcpy(block, head, headSize);
    if (m_system->ioctl(m_fd, request, block) < 0) {
        // Saved before free, which may change errno.
        const int err = errno;
        std::free(block);
        throw SysException(failText, err);
    }
    std::int64_t count = 0;
    if (wideCount) {
        std::int32_t wide = 0;
        // memcpy reads the count from the raw byte block without breaking alignment or aliasing
        // rules.
        std::memcpy(&wide, block + countAt, sizeof wide);
        count = wide;
    } else {
        std::uint16_t narrow = 0;
        std::memcpy(&narrow, block + countAt, sizeof narrow);
        count = narrow;
    }
    // The driver's count is held within 0 and length, since both the data area and the caller's
    // buffer are sized by length. With length 18, a count of 64 copies 18 bytes and a count of -1
    // copies none.
    if (count < 0)
        count = 0;
    if (count > length)
        count = length;
    if (count)
        std::memcpy(buffer, block + blockSize, static_cast<std::size_t>(count));
    std::free(block);
    return static_cast<int>(count);
}

int Driver::get_descriptor_data(char* buffer, char requestType, char descriptorType, char index, short language,
                                int length)
{
    DriverAbi::DescriptorBlock head{};
    head.requestType = static_cast<std::uint8_t>(requestType);
    // The signed char cast fixes the sign extension on platforms where plain char is unsigned:
    // type byte 0x22 becomes 34, 0x81 becomes -127.
    head.descriptorType = static_cast<signed char>(descriptorType);
    head.index = static_cast<std::uint8_t>(index);
    head.length = length;
    head.language = static_cast<std::uint16_t>(language);
    return readCommand(DriverAbi::GetDescriptor, sizeof head, offsetof(DriverAbi::DescriptorBlock, returned), true,
                       &head, sizeof head, buffer, length, "USBRD_GET_DESCRIPTOR_CMD memory allocation failed",
                       "ioctl USBRD_GET_DESCRIPTOR_CMD failed");
}

int Driver::usbr_control_rd_request(const unsigned char* setup, char* buffer, int length)
{
    // The data address stays 0 for a read, because the answer arrives behind the block and not
    // through a pointer.
    DriverAbi::ControlBlock head{};
    copySetup(head.setup, setup);
    head.length = length;
    return readCommand(DriverAbi::ControlRead, sizeof head, offsetof(DriverAbi::ControlBlock, transferred), false,
                       &head, sizeof head, buffer, length, "USBRD_CONTROL_RD_CMD memory allocation failed",
                       "ioctl USBRD_CONTROL_RD_CMD failed");
}

int Driver::usbr_vendor_class_rd_request(unsigned char requestType, char* buffer, unsigned char request,
                                         unsigned short value, unsigned short index, int length)
{
    DriverAbi::ControlBlock head{};
    vendorSetup(head.setup, requestType, request, value, index);
    head.length = length;
    return readCommand(DriverAbi::VendorClassRead, sizeof head, offsetof(DriverAbi::ControlBlock, transferred),
                       false, &head, sizeof head, buffer, length, "USBRD_VENDOR_CLASS_RD_CMD memory allocation failed",
                       "ioctl USBRD_VENDOR_CLASS_RD_CMD failed");
}

int Driver::usbr_control_wr_request(const unsigned char* setup, const unsigned char* data, int length)
{
    DriverAbi::ControlBlock block{};
    copySetup(block.setup, setup);
    block.length = length;
    // Only the address is passed, with no copy made, so data must stay valid until the ioctl
    // returns.
    block.data = address(data);
    command(DriverAbi::ControlWrite, &block, "ioctl USBRD_CONTROL_WR_CMD failed", true);
    return 0;
}

int Driver::usbr_vendor_class_wr_request(unsigned char requestType, unsigned char request, unsigned short value,
                                         unsigned short index, const unsigned char* data, int length)
{
    DriverAbi::ControlBlock block{};
    vendorSetup(block.setup, requestType, request, value, index);
    block.length = length;
    block.data = address(data);
    command(DriverAbi::VendorClassWrite, &block, "ioctl USBRD_VENDOR_CLASS_WR_CMD failed", true);
    return 0;
}

int Driver::usbr_feature_request(int set, unsigned char recipient, unsigned short selector, unsigned short index)
{
    DriverAbi::FeatureBlock block{};
    block.set = set;
    block.recipient = recipient;
    block.selector = selector;
    block.index = index;
    command(DriverAbi::Feature, &block, "ioctl USBRD_FEATURE_CMD failed", false);
    return 0;
}

int Driver::usbr_set_configuration(int value)
{
    DriverAbi::ConfigurationBlock block{value};
    command(DriverAbi::SetConfiguration, &block, "ioctl USBRD_SET_CONFIGURATION_CMD failed", false);
    return 0;
}

int Driver::usbr_set_interface(unsigned char interfaceNumber, unsigned char alternateSetting)
{
    DriverAbi::InterfaceBlock block{interfaceNumber, alternateSetting};
    command(DriverAbi::SetInterface, &block, "ioctl USBRD_SET_INTERFACE_CMD failed", false);
    return 0;
}

int Driver::mark_unclaimed()
{
    // This request has no argument block, hence the null pointer.
    command(DriverAbi::MarkUnclaimed, nullptr, "ioctl USBRD_MARK_UNCLAIMED failed", false);
    return 0;
}

int Driver::usbr_pipe_request(int operation, int endpoint)
{
    DriverAbi::PipeBlock block{};
    block.operation = operation;
    block.endpoint = static_cast<std::uint16_t>(endpoint);
    command(DriverAbi::PipeRequest, &block, "ioctl USBRD_PIPE_REQUEST_CMD failed", false);
    return 0;
}

int Driver::usbr_cancel(int sequence, int endpoint)
{
    DriverAbi::CancelBlock block{static_cast<std::uint32_t>(sequence), static_cast<std::uint32_t>(endpoint)};
    command(DriverAbi::CancelTransfer, &block, "ioctl USBRD_CANCEL_CMD failed", false);
    return 0;
}

int Driver::usbr_iso_frame(int* frame)
{
    DriverAbi::FrameBlock block{};
    // Throws on failure, so the caller's frame is written only when the driver has answered.
    command(DriverAbi::GetIsoFrame, &block, "ioctl USBRD_GET_ISO_FRAME_CMD failed", false);
    *frame = block.frame;
    return 0;
}

// Returns what write reports, 48 for a whole record; record must point to a full UsbDriverReq.
int Driver::writeTransfer(const void* record)
{
    valid();
    const ssize_t written = m_system->write(m_fd, record, sizeof(UsbDriverReq));
    if (written < 0)
        throw SysException("Write failed", errno);
    return static_cast<int>(written);
}

int Driver::write_bulk_msg_request(int sequence, int pipe, int direction, int length, unsigned char* buffer)
{
    const UsbDriverReq record = transferRecord(DriverAbi::BulkTransfer, sequence, pipe, direction, length, buffer);
    return writeTransfer(&record);
}

int Driver::write_iso_msg_request(int sequence, int pipe, int direction, int length, unsigned char* buffer,
                                  int startFrame, int packets, void* frames)
{
    UsbDriverReq record = transferRecord(DriverAbi::IsoTransfer, sequence, pipe, direction, length, buffer);
    record.startFrame = static_cast<std::uint32_t>(startFrame);
    record.packets = static_cast<std::uint32_t>(packets);
    record.frames = address(frames);
    return writeTransfer(&record);
}

// Tries to read first and polls only when nothing is waiting, so a completion that is already
// there costs one call and no wait.
int Driver::read_msg_response(char* buffer, int length, int timeoutMs)
{
    valid();
    ssize_t count = m_system->read(m_fd, buffer, static_cast<std::size_t>(length));
    if (count >= 0)
        return static_cast<int>(count);
    // EAGAIN means no completion yet; any other error ends the call without polling.
    if (errno != EAGAIN)
        throw SysException("Read failed", errno);
    const int ready = m_system->poll(m_fd, timeoutMs);
    if (ready < 0)
        throw SysException("select on read failed", errno);
    if (ready == 0)
        throw ZyrUtilities::TimerException("Timer popped");
    // Read once more without a second wait: if the completion is gone again by now, EAGAIN is
    // thrown as "Read failed" and not as a timeout.
    count = m_system->read(m_fd, buffer, static_cast<std::size_t>(length));
    if (count < 0)
        throw SysException("Read failed", errno);
    return static_cast<int>(count);
}

