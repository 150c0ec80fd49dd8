/*
 * Hands out accessors to a bitmap's pixels and checks bitmap dimensions before memory is sized
 * from them.
 */
#include "Bitmap.h"

namespace Utilities {

unsigned char* BitmapBits::getBits() const
{
    return m_bitmap.m_bits;
}

std::shared_ptr<BitmapBits> Bitmap::getBitmapBits() const
{
    return std::make_shared<BitmapBits>(*this);
}

bool bitmapSizeAcceptable(int width, int height, int bitsPerPixel, std::size_t& bytes)
{
    // Checking the sides first bounds the product below. A refusal leaves bytes untouched; 1920 x
    // 1080 at 32 bits gives 8294400.
    if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return false;
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 32)
        return false;
    // 16384 x 16384 x 4 is 2^30: fits the 32-bit signed sizes used elsewhere.
    bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
            static_cast<std::size_t>(bitsPerPixel / 8);
    return true;
}

} // namespace Utilities
