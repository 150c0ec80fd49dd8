/*
 * Blends a picture into the middle of a bitmap through two lookup tables filled at construction,
 * one for the picture's share and one for the share of the pixel underneath. Both constructors
 * bring the picture to 32-bit ARGB, which the pixel loop relies on when it reads scan lines as
 * QRgb.
 */
#include "ImageOverlayDecorator.h"

#include "Bitmap.h"
#include "Logger.h"
#include "QtString.h"

#include <QRect>

namespace Receiver {

ImageOverlayDecorator::ImageOverlayDecorator(const QString& fileName)
{
    ZLOG_DEBUG("ImageOverlayDecorator: decorator installed");
    m_image = std::make_unique<QImage>();
    if (!m_image->load(fileName)) {
        ZLOG_DEBUG("ImageOverlayDecorator: unable to load image file "
                   << ZyrUtilities::utf8(fileName.toUtf8().toStdString()));
    } else {
        *m_image = m_image->convertToFormat(QImage::Format_ARGB32);
    }
    initColormaps();
}

ImageOverlayDecorator::ImageOverlayDecorator(const QImage& image)
    : m_image(std::make_unique<QImage>(image.isNull() ? image
                                                      : image.convertToFormat(QImage::Format_ARGB32)))
{
    ZLOG_DEBUG("ImageOverlayDecorator: decorator installed");
    initColormaps();
}

ImageOverlayDecorator::~ImageOverlayDecorator() = default;

void ImageOverlayDecorator::initColormaps()
{
    // The weights add up to 255, so the sum of two entries fits a byte: for 255 the tables give
    // 222 and 31, together 253.
    for (int i = 0; i < 256; ++i) {
        m_displayTable[i] = static_cast<unsigned char>((i * m_displayWeight) >> 8);
        m_imageTable[i] = static_cast<unsigned char>((i * m_imageWeight) >> 8);
    }
}

void ImageOverlayDecorator::decorateBitmap(Utilities::Bitmap* bitmap, int x, int y, int width,
                                           int height)
{
    int W = bitmap->getWidth();
    int H = bitmap->getHeight();
    int bytesPerPixel = bitmap->getBitsPerPixel() / 8;
    if (m_image->isNull()) {
        ZLOG_DEBUG("ImageOverlayDecorator: invalid image specified");
        return;
    }
    int iw = m_image->width();
    int ih = m_image->height();
    // Beyond this test left and top cannot be negative, and the pixel loop stays inside the
    // bitmap.
    if (iw > W || ih > H) {
        ZLOG_DEBUG("ImageOverlayDecorator: image dimensions exceed display bitmap");
        return;
    }
    // Centres the picture: 200 pixels in an 800 pixel wide bitmap start at column 300.
    int left = (W - iw) / 2;
    int top = (H - ih) / 2;
    if (!QRect(left, top, iw, ih).intersects(QRect(x, y, width, height)))
        return;
    size_t pitch = size_t(W) * size_t(bytesPerPixel);
    std::shared_ptr<Utilities::BitmapBits> accessor = bitmap->getBitmapBits();
    unsigned char* bits = accessor->getBits();
    for (int r = 0; r < ih; ++r) {
        auto* line = reinterpret_cast<const QRgb*>(m_image->constScanLine(r));
        unsigned char* p = bits + size_t(top + r) * pitch + size_t(left) * size_t(bytesPerPixel);
        for (int c = 0; c < iw; ++c, p += bytesPerPixel) {
            QRgb q = line[c];
            // Bytes 2, 1 and 0 of a pixel take red, green and blue from the QRgb. Its alpha is not
            // used, and a fourth byte of the pixel, where there is one, keeps its value.
            p[2] = static_cast<unsigned char>(m_imageTable[(q >> 16) & 255] + m_displayTable[p[2]]);
            p[1] = static_cast<unsigned char>(m_imageTable[(q >> 8) & 255] + m_displayTable[p[1]]);
            p[0] = static_cast<unsigned char>(m_imageTable[q & 255] + m_displayTable[p[0]]);
        }
    }
}

} // namespace Receiver
