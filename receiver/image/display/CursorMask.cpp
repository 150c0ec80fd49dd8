#include "CursorMask.h"

#include "CursorException.h"

#include <cstring>
#include <limits>

namespace Cursors {

CursorMask::CursorMask(const CursorMask& reference, CursorMaskAlignment alignment)
{
    if (!reference.data || reference.height == 0)
        throw CursorException(L"cursorMask::cursorMask: reference mask is invalid");
    initAligned(reference.width, reference.height, 0, alignment);
    uint32_t copyBytes = std::min(reference.bytesPerRow, bytesPerRow);
    for (uint32_t r = 0; r < height; ++r) {
        std::memcpy(data.get() + static_cast<size_t>(r) * bytesPerRow,
                    reference.data.get() + static_cast<size_t>(r) * reference.bytesPerRow,
                    copyBytes);
    }
}

void CursorMask::initAligned(unsigned int w, unsigned int h, char fill,
                             CursorMaskAlignment alignment)
{
    if (w == 0 || h == 0)
        throw CursorException(L"Attempt to allocate zero size mask");
    uint64_t rowBytes = (uint64_t{alignment} + w - 1) / alignment * (alignment / 8);
    uint64_t total = rowBytes * h;
    if (total > std::numeric_limits<uint32_t>::max())
        throw CursorException(L"Attempt to allocate oversized mask");
    boost::shared_array<unsigned char> bytes(new unsigned char[total]);
    std::memset(bytes.get(), static_cast<unsigned char>(fill), total);
    width = w;
    height = h;
    bytesPerRow = static_cast<uint32_t>(rowBytes);
    size = static_cast<uint32_t>(total);
    data = bytes;
}

void CursorMask::setRow(unsigned int row, const unsigned char* source)
{
    if (!source || !data)
        throw CursorException(L"cursorMask::set: pointer is null");
    if ((uint64_t{row} + 1) * bytesPerRow > size)
        throw CursorException(L"cursorMask::set: Caught attempt to Vardle the cursor");
    std::memcpy(data.get() + static_cast<size_t>(row) * bytesPerRow, source, bytesPerRow);
}

unsigned char& CursorMask::operator[](unsigned int index)
{
    if (!data || index >= size)
        throw CursorException(L"Bad pointer or bounds violation");
    return data[index];
}

unsigned char* CursorMask::get()
{
    if (!data)
        throw CursorException(L"cursorMask::get: pointer is null");
    return data.get();
}

} // namespace Cursors
