#pragma once

#include "Bitmap.h"

namespace Utilities {

// Software raster work on bitmap pixel memory: clipping of a copy rectangle,
// blits between two bitmaps under a raster operation, fill, outline, colour
// blend and the overlap-safe move inside one bitmap. Stateless; runs on the
// caller's thread over memory the caller guards. Every operation clips to the
// bitmaps it is given, so no argument can make it touch memory outside them.
class BitmapUtilities final
{
public:
    BitmapUtilities() = delete;

    // Clips a copy of width x height from (srcX, srcY) in a srcWidth x srcHeight
    // bitmap to (dstX, dstY) in a dstWidth x dstHeight one. Negative origins
    // are cut on both sides. Returns true when nothing is left to copy; when
    // false the six values describe a rectangle inside both bitmaps.
    static bool clipCopy(int& srcX, int& srcY, int& dstX, int& dstY, int& width, int& height,
                         int srcWidth, int srcHeight, int dstWidth, int dstHeight);

    // Blits from source to destination (two different bitmaps of equal depth).
    // RasterPerPixelAlpha takes byte 3 of each source pixel as its alpha.
    static void bltBitmapToBitmap(const Bitmap* source, Bitmap* destination,
                                  Bitmap::BitmapRasterOp op, int srcX, int srcY, int dstX, int dstY,
                                  int width, int height);

    // The three below cut the rectangle at every edge of the bitmap.
    static void fillRect(Bitmap* bitmap, int x, int y, int width, int height, unsigned int pixel);
    static void outlineRect(Bitmap* bitmap, int x, int y, int width, int height, unsigned int pixel);
    // Moves bytes 0, 1, 2 of each pixel toward blue, green, red by alpha (0..1).
    static void blendRect(Bitmap* bitmap, int x, int y, int width, int height, float alpha,
                          unsigned char red, unsigned char green, unsigned char blue);

    // Copies a rectangle inside one bitmap; overlapping areas come out as a
    // true copy of the source as it was before the move.
    static void copyRect(Bitmap* bitmap, int srcX, int srcY, int dstX, int dstY, int width,
                         int height);

    // Cuts (x, y, width, height) to the bitmap. Returns false when empty.
    static bool clipToBitmap(const Bitmap* bitmap, int& x, int& y, int& width, int& height);
};

} // namespace Utilities
