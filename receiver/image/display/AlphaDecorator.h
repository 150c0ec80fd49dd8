#pragma once

#include "BitmapDecorator.h"

namespace Receiver {

// Tints a rectangle with a colour: each of red, green and blue becomes
// value x alpha + colour x (1 - alpha), through three lookup tables.
class AlphaDecorator final : public BitmapDecorator
{
public:
    AlphaDecorator(float alpha, unsigned char red, unsigned char green, unsigned char blue);

    void decorateBitmap(Utilities::Bitmap* bitmap, int x, int y, int width, int height) override;
    void setAlpha(float alpha);
    void setBlendColor(unsigned char red, unsigned char green, unsigned char blue);
    void initColormaps();

private:
    void weighColour();

    unsigned char m_red;
    unsigned char m_green;
    unsigned char m_blue;
    unsigned char m_weightedRed = 0;
    unsigned char m_weightedGreen = 0;
    unsigned char m_weightedBlue = 0;
    float m_alpha;
    float m_oneMinusAlpha;
    unsigned char m_redTable[256];
    unsigned char m_greenTable[256];
    unsigned char m_blueTable[256];
};

} // namespace Receiver
