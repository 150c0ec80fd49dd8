#include "BackingStorePages.h"

#include "BufferReuse.h"

#include <QBackingStore>
#include <QImage>
#include <QRegion>
#include <QWidget>

namespace Receiver {

void makeBackingStorePresent(QWidget& window)
{
    if (!window.isWindow() || !window.isVisible())
        return;
    QBackingStore* const store = window.backingStore();
    if (!store)
        return;
    store->resize(window.size());
    // The paint device is only valid within a paint: one that paints nothing.
    store->beginPaint(QRegion());
    const QPaintDevice* const device = store->paintDevice();
    if (device && device->devType() == QInternal::Image) {
        // constBits: the image is the store's own, never to be detached here.
        const QImage& image = *static_cast<const QImage*>(device);
        ZyrUtilities::makePresent(const_cast<uchar*>(image.constBits()),
                                  static_cast<std::size_t>(image.sizeInBytes()));
    }
    store->endPaint();
}

} // namespace Receiver
