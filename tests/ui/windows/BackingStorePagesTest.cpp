// A shown window's backing store made ahead with its memory present: the
// store is the window's size, every page of it is in memory, and the
// window's first paint goes into that same memory (Qt keeps the store it
// finds). A hidden window gets none.
#include "BackingStorePages.h"
#include "PageResidence.h"
#include "XvfbGuard.h"

#include <QBackingStore>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The store's pixels as the window paints them, seen from within its paints.
class PaintedWindow : public QWidget
{
public:
    const uchar* paintedInto = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QPaintDevice* device = backingStore()->paintDevice();
        if (device && device->devType() == QInternal::Image)
            paintedInto = static_cast<const QImage*>(device)->constBits();
    }
};

// The store's image between a paint's begin and end that paint nothing.
QImage storeImage(QWidget& window)
{
    QBackingStore* store = window.backingStore();
    store->beginPaint(QRegion());
    const QPaintDevice* device = store->paintDevice();
    QImage image;
    if (device && device->devType() == QInternal::Image) {
        const QImage& own = *static_cast<const QImage*>(device);
        // A view of the same memory, not a copy.
        image =
            QImage(own.constBits(), own.width(), own.height(), own.bytesPerLine(), own.format());
    }
    store->endPaint();
    return image;
}

TEST(BackingStorePages, a_shown_window_paints_first_into_a_store_of_its_size_already_in_memory)
{
    if (!TestSupport::haveXDisplay())
        GTEST_SKIP() << "no X display";
    PaintedWindow window;
    window.resize(900, 700);
    window.show();
    Receiver::makeBackingStorePresent(window);

    const QImage image = storeImage(window);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), window.size() * window.devicePixelRatioF());
    EXPECT_TRUE(TestSupport::pagesResident(image.constBits(),
                                           static_cast<std::size_t>(image.sizeInBytes())));

    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.paintedInto != nullptr; }, 60000));
    EXPECT_EQ(window.paintedInto, image.constBits());
}

TEST(BackingStorePages, a_hidden_window_gets_no_store)
{
    if (!TestSupport::haveXDisplay())
        GTEST_SKIP() << "no X display";
    QWidget window;
    window.resize(300, 200);
    Receiver::makeBackingStorePresent(window);
    EXPECT_EQ(window.backingStore(), nullptr);
}

} // namespace
