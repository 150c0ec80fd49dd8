/*
 * Tints pixels by table lookup, so the float arithmetic is done once per table entry and not once
 * per pixel. A change of alpha or colour first recomputes the colour's weighted share and then the
 * three tables, which are built from that share; the order matters.
 */
#include "AlphaDecorator.h"

#include "Bitmap.h"

namespace Receiver {

namespace {

// Drops the fraction and keeps the low eight bits; it does not clamp.
unsigned char low8(float value) { return static_cast<unsigned char>(static_cast<int>(value)); }

} // namespace

AlphaDecorator::AlphaDecorator(float alpha, unsigned char red, unsigned char green,
                               unsigned char blue)
    : m_red(red), m_green(green), m_blue(blue), m_alpha(alpha), m_oneMinusAlpha(1.0f - alpha)
{
    weighColour();
    initColormaps();
}

void AlphaDecorator::weighColour()
{
    // The share is cut to a whole number before it enters the tables: 255 at alpha 0.5 gives 127,
    // and table entry 255 is then 127.5 + 127, cut to 254.
    m_weightedRed = low8(m_red * m_oneMinusAlpha);
    m_weightedGreen = low8(m_green * m_oneMinusAlpha);
    m_weightedBlue = low8(m_blue * m_oneMinusAlpha);
}

void AlphaDecorator::initColormaps()
{
    for (int i = 0; i < 256; ++i) {
        float scaled = static_cast<float>(i) * m_alpha;
        m_redTable[i] = low8(scaled + m_weightedRed);
        m_greenTable[i] = low8(scaled + m_weightedGreen);
        m_blueTable[i] = low8(scaled + m_weightedBlue);
    }
}

void AlphaDecorator::setAlpha(float alpha)
{
    m_alpha = alpha;
    m_oneMinusAlpha = 1.0f - alpha;
    weighColour();
    initColormaps();
}

void AlphaDecorator::setBlendColor(unsigned char red, unsigned char green, unsigned char blue)
{
    m_red = red;
    m_green = green;
    m_blue = blue;
    weighColour();
    initColormaps();
}

void AlphaDecorator::decorateBitmap(Utilities::Bitmap* bitmap, int x, int y, int width, int height)
{
    // No clipping: the manager hands over a rectangle inside the bitmap.
    int bytesPerPixel = bitmap->getBitsPerPixel() / 8;
    size_t pitch = size_t(bitmap->getWidth()) * size_t(bytesPerPixel);
    std::shared_ptr<Utilities::BitmapBits> accessor = bitmap->getBitmapBits();
    unsigned char* bits = accessor->getBits();
    for (int row = y; row < y + height; ++row) {
        unsigned char* p = bits + size_t(row) * pitch + size_t(x) * size_t(bytesPerPixel);
        for (int column = 0; column < width; ++column, p += bytesPerPixel) {
            // Bytes lie in the order blue, green, red, and a fourth byte, if there is one, stays
            // unchanged.
            p[2] = m_redTable[p[2]];
            p[1] = m_greenTable[p[1]];
            p[0] = m_blueTable[p[0]];
        }
    }
}

} // namespace Receiver
