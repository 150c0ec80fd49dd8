/*
 * Backs a 32-bit bitmap with a heap array of four bytes per pixel and no row padding, freed with
 * the object, and leaves every blit to BitmapUtilities.
 */
#include "CursorBitmap.h"

#include "BitmapUtilities.h"

namespace Utilities {

CursorBitmap::CursorBitmap(int width, int height) : Bitmap(width, height, 32)
{
    m_bits = new unsigned char[static_cast<size_t>(width) * static_cast<size_t>(height) * 4];
}

CursorBitmap::~CursorBitmap() { delete[] m_bits; }

void CursorBitmap::bltToBitmap(Bitmap* destination, int srcX, int srcY, int dstX, int dstY,
                               int width, int height, BitmapRasterOp op)
{
    BitmapUtilities::bltBitmapToBitmap(this, destination, op, srcX, srcY, dstX, dstY, width,
                                       height);
}

} // namespace Utilities
