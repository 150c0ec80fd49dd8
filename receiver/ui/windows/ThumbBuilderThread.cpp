/*
 * Builds one thumbnail in two stages: copyFrame takes a full-size copy under the model's lock,
 * then run scales it after the lock is released, so the smooth scaling does not hold up other
 * users of the frame. A null copy means there is no usable frame and becomes a black picture.
 */
#include "ThumbBuilderThread.h"

#include "Bitmap.h"
#include "DisplayModel.h"
#include "Logger.h"
#include "WindowThumbWidget.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <cstring>

namespace Receiver {

ThumbBuilderThread::ThumbBuilderThread(QWidget* thumb, DisplayModel* model, QSize size)
    : QThread(nullptr), m_thumb(thumb), m_model(model), m_size(size)
{
}

QImage ThumbBuilderThread::copyFrame() const
{
    if (!m_model)
        return QImage();
    QMutexLocker lock(&m_model->mutex());
    const Utilities::Bitmap* frame = m_model->m_frameBuffer.get();
    if (!frame || frame->getBitsPerPixel() != 32 || frame->getWidth() <= 0 || frame->getHeight() <= 0)
        return QImage();
    const int width = frame->getWidth();
    const int height = frame->getHeight();
    QImage copy(width, height, QImage::Format_RGB32);
    if (copy.isNull())
        return copy;
    const unsigned char* bits = frame->getBitmapBits()->getBits();
    // Source rows are read as packed at four bytes a pixel, 7680 bytes for 1920 pixels; scanLine
    // gives the target's own row start.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(copy.scanLine(y), bits + row * static_cast<std::size_t>(y), row);
    return copy;
}

void ThumbBuilderThread::run()
{
    try {
        QImage frame = copyFrame();
        if (frame.isNull()) {
            frame = QImage(m_size, QImage::Format_RGB32);
            frame.fill(Qt::black);
        }
        m_image = frame.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } catch (const std::exception& e) {
        ZLOG_ERROR("ThumbBuilderThread::run: " << e.what());
    } catch (...) {
        ZLOG_ERROR("ThumbBuilderThread::run: unknown failure");
    }
    // Posted after the try block, so the widget hears of the end even when the build failed;
    // image() may then be null.
    QCoreApplication::postEvent(m_thumb, new ThumbBuilderDone());
}

} // namespace Receiver
