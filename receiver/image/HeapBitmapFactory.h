#pragma once

#include "Bitmap.h"
#include "ReceiverBitmapFactory.h"

namespace Utilities {

// Makes MemoryBitmaps (no X object) of at most maxPixels pixels; null above.
// For frame buffers that never reach the screen: benchmarks, the fuzz target.
class HeapBitmapFactory final : public ReceiverBitmapFactory
{
public:
    explicit HeapBitmapFactory(long long maxPixels = 1LL << 28) : m_maxPixels(maxPixels) {}

    Bitmap* createBitmap(int width, int height, int bitsPerPixel) override
    {
        std::size_t bytes = 0;
        if (!bitmapSizeAcceptable(width, height, bitsPerPixel, bytes) ||
            static_cast<long long>(width) * height > m_maxPixels)
            return nullptr;
        return new MemoryBitmap(width, height, bitsPerPixel);
    }

private:
    long long m_maxPixels;
};

} // namespace Utilities
