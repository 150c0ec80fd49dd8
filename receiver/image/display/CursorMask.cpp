/*
 * Builds and fills the padded rows of a one-bit-per-pixel mask and checks pointers, rows and
 * indexes before it touches the bytes.
 */
#include "CursorMask.h"

#include "CursorException.h"

#include <cstring>

namespace Cursors {

CursorMask::CursorMask(const CursorMask& reference, CursorMaskAlignment alignment)
{
    if (!reference.data || reference.height == 0)
        throw CursorException(L"cursorMask::cursorMask: reference mask is invalid");
    initAligned(reference.width, reference.height, 0, alignment);
    // The reference's rows whole: the factory widens Align8 rows to Align32.
    for (uint32_t r = 0; r < height; ++r) {
        std::memcpy(data.get() + static_cast<size_t>(r) * bytesPerRow,
                    reference.data.get() + static_cast<size_t>(r) * reference.bytesPerRow,
                    reference.bytesPerRow);
    }
}

void CursorMask::initAligned(unsigned int w, unsigned int h, char fill,
                             CursorMaskAlignment alignment)
{
    if (w == 0 || h == 0)
        throw CursorException(L"Attempt to allocate zero size mask");
    // Rounds the width up to whole alignment units: 33 pixels at Align32 give (32 + 33 - 1) / 32 =
    // 2 units of 4 bytes, so 8 bytes per row.
    const uint32_t rowBytes = (alignment + w - 1) / alignment * (alignment / 8);
    const uint32_t total = rowBytes * h;
    boost::shared_array<unsigned char> bytes(new unsigned char[total]);
    std::memset(bytes.get(), static_cast<unsigned char>(fill), total);
    // The fields change after the allocation has succeeded, so a throw leaves the old mask whole.
    // The array is a new one, so copies sharing the old bytes keep them.
    width = w;
    height = h;
    bytesPerRow = rowBytes;
    size = total;
    data = bytes;
}

void CursorMask::setRow(unsigned int row, const unsigned char* source)
{
    if (!source || !data)
        throw CursorException(L"cursorMask::set: pointer is null");
    // The row is widened to 64 bits first, so a huge row number cannot wrap round to a small
    // offset and pass the check.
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
