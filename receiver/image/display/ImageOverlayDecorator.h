#pragma once

#include "BitmapDecorator.h"

#include <QImage>
#include <QString>

#include <memory>

namespace Receiver {

// Lays a picture over the centre of the bitmap, blended 223 : 32 with what is
// underneath; the whole picture is drawn whenever the rectangle touches it.
// A picture that did not load, or that is larger than the bitmap, draws
// nothing (one DEBUG line each time).
class ImageOverlayDecorator : public BitmapDecorator
{
public:
    explicit ImageOverlayDecorator(const QString& fileName);
    explicit ImageOverlayDecorator(const QImage& image);
    ~ImageOverlayDecorator() override;

    void decorateBitmap(Utilities::Bitmap* bitmap, int x, int y, int width, int height) override;
    void initColormaps();

private:
    unsigned short m_displayWeight = 32;
    unsigned short m_imageWeight = 223;
    unsigned char m_displayTable[256];
    unsigned char m_imageTable[256];
    std::unique_ptr<QImage> m_image; // as 32-bit ARGB; null image when loading failed
};

} // namespace Receiver
