#pragma once

#include "MemoryBitmap.h"
#include "ReceiverBitmapFactory.h"

namespace TestSupport {

// Makes MemoryBitmaps of at most maxPixels pixels (null above), or none once
// `fail` is set; counts what it made. For frame buffers that never reach the
// screen: tests, benchmarks, the fuzz targets.
class HeapBitmapFactory final : public Utilities::ReceiverBitmapFactory
{
public:
    explicit HeapBitmapFactory(long long maxPixels = 1LL << 28) : m_maxPixels(maxPixels) {}

    Utilities::Bitmap* createBitmap(int width, int height, int bitsPerPixel) override
    {
        std::size_t bytes = 0;
        if (fail || !Utilities::bitmapSizeAcceptable(width, height, bitsPerPixel, bytes) ||
            static_cast<long long>(width) * height > m_maxPixels)
            return nullptr;
        ++made;
        return new MemoryBitmap(width, height, bitsPerPixel);
    }

    bool fail = false;
    int made = 0;

private:
    long long m_maxPixels;
};

} // namespace TestSupport
