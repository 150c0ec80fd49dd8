#pragma once

#include "Bitmap.h"
#include "ReceiverBitmapFactory.h"

// Makes heap bitmaps, or nothing once `fail` is set; counts its bitmaps.
class MemoryBitmapFactory final : public Utilities::ReceiverBitmapFactory
{
public:
    Utilities::Bitmap* createBitmap(int width, int height, int bitsPerPixel) override
    {
        if (fail)
            return nullptr;
        ++made;
        return new Utilities::MemoryBitmap(width, height, bitsPerPixel);
    }
    bool fail = false;
    int made = 0;
};
