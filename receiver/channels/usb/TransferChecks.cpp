/*
 * Decides whether a transfer request may be queued, reading its URB straight from the message
 * bytes. transferValid tests the fixed head first, then the length, the OUT data and the
 * isochronous packets, because the small readers check no bounds themselves. buildIsoFrames does
 * the packet arithmetic, both as the last of these tests and to fill the driver's frame array.
 */
#include "TransferChecks.h"

#include "UsbWire.h"

using namespace UsbWire;

namespace TransferChecks {

namespace {

std::uint32_t low32(const UsbProtocolMsg& request, std::size_t urbOffset)
{
    return get32(request.GetMsgData() + UrbAt + urbOffset);
}

std::size_t isoPacketAt(std::size_t i, std::size_t field)
{
    return UrbAt + Urb::IsoPackets + i * Urb::IsoPacketSize + field;
}

bool isIn(const UsbProtocolMsg& request)
{
    return get64(request.GetMsgData() + UrbAt + Urb::TransferFlags) & TransferDirectionIn;
}

} // namespace

std::int32_t isoPacketCount(const UsbProtocolMsg& request)
{
    return static_cast<std::int32_t>(low32(request, Urb::NumberOfPackets));
}

bool buildIsoFrames(const UsbProtocolMsg& request, std::uint32_t length, std::vector<UsbDriverIsoFrame>& frames)
{
    const std::int32_t count = isoPacketCount(request);
    // A negative count is refused first, since it would turn into a huge unsigned one. Requiring
    // the whole array to be in the message also bounds the allocation below.
    if (count < 0 || !request.Holds(UrbAt + Urb::IsoPackets, std::uint64_t(count) * Urb::IsoPacketSize))
        return false;
    const unsigned char* block = request.GetMsgData();
    frames.assign(static_cast<std::size_t>(count), UsbDriverIsoFrame{});
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::uint32_t offset = get32(block + isoPacketAt(i, Urb::IsoPacketOffset));
        std::uint32_t size = get32(block + isoPacketAt(i, Urb::IsoPacketLength));
        // With length 100 and two packets at 0 and 40, both sent with size 0, the first gets 40 -
        // 0 = 40 and the last 100 - 40 = 60.
        if (size == 0)
            size = i + 1 == frames.size() ? length - sum
                                           : get32(block + isoPacketAt(i + 1, Urb::IsoPacketOffset)) - offset;
        if (!fits(length, offset, size))
            return false;
        frames[i].offset = offset;
        frames[i].length = size;
        sum += size;
    }
    return true;
}

bool transferValid(const UsbProtocolMsg& request)
{
    if (!request.Holds(UrbAt, Urb::BulkTransferSize))
        return false;
    const bool iso = get16(request.GetMsgData() + UrbAt + Urb::Function) == IsochTransfer;
    if (iso && !request.Holds(UrbAt, Urb::IsoPackets))
        return false;
    const std::uint32_t length = low32(request, Urb::TransferBufferLength);
    if (length > MaxTransferLength)
        return false;
    // Only OUT data has to be in the message; the TransferBuffer of an IN request is not tested.
    if (!isIn(request) && !request.HoldsInUrb(get64(request.GetMsgData() + UrbAt + Urb::TransferBuffer), length))
        return false;
    std::vector<UsbDriverIsoFrame> frames;
    return !iso || buildIsoFrames(request, length, frames);
}

} // namespace TransferChecks
