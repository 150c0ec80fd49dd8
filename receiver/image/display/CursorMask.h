#pragma once

#include <boost/shared_array.hpp>

#include <cstdint>

namespace Cursors {

// Row alignment of a mask, in bits.
enum CursorMaskAlignment : unsigned int { Align8 = 8, Align32 = 32 };

// A 1-bit-per-pixel image in memory, rows padded to an alignment, pixel x of a
// row at bit 7 - (x mod 8) of byte x / 8 (most significant bit first). Copies
// share the bytes. Every access is bounds-checked and fails with a
// CursorException. Used by one conversion on the GUI thread.
class CursorMask
{
public:
    CursorMask() = default;
    // A mask of reference's size with the new alignment, rows copied, padding 0.
    CursorMask(const CursorMask& reference, CursorMaskAlignment alignment);
    CursorMask(const CursorMask&) = default;
    CursorMask& operator=(const CursorMask&) = default;

    // New bytes for width x height pixels, every byte (padding too) set to fill.
    void initAligned(unsigned int width, unsigned int height, char fill,
                     CursorMaskAlignment alignment);
    // Copies bytesPerRow bytes from source into the row.
    void setRow(unsigned int row, const unsigned char* source);
    unsigned char& operator[](unsigned int index);
    unsigned char* get();

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t size = 0;
    uint32_t bytesPerRow = 0;
    boost::shared_array<unsigned char> data;
};

} // namespace Cursors
