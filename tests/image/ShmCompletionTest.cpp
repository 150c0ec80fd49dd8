// A shared-memory image asks the X server for a completion event at each
// window blit. On the application's display (Qt's), the GUI thread's event
// loop takes every one of them, also when the blits come from another thread,
// as the receiver's frames do: none is left waiting anywhere.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QX11Info>

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "WaitUntil.h"
#include "X11Utilities.h"
#include "XvfbGuard.h"

// Xlib last: its macros clash with the names of the headers above.
#include "X11MitShmImageBitmap.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <xcb/xcb.h>

#include <atomic>
#include <memory>
#include <thread>

using Utilities::Bitmap;

namespace {

// Counts the completion events that reach Qt's event loop.
class CompletionCounter final : public QAbstractNativeEventFilter
{
public:
    explicit CompletionCounter(int eventType) : m_eventType(eventType) {}
    bool nativeEventFilter(const QByteArray& type, void* message, long*) override
    {
        if (type == "xcb_generic_event_t" &&
            (static_cast<xcb_generic_event_t*>(message)->response_type & 0x7f) == m_eventType)
            ++count;
        return false;
    }
    std::atomic<int> count{0};

private:
    int m_eventType;
};

TEST(SharedImageBlits, completion_events_are_taken_by_the_gui_threads_event_loop)
{
    REQUIRE_X_DISPLAY();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !QX11Info::isPlatformX11())
        GTEST_SKIP() << "no Qt application on X11";
    Display* display = QX11Info::display();
    ASSERT_TRUE(Utilities::X11Utilities::isMitShmExt(display)) << "the test X server has no MIT-SHM";
    auto bitmap = std::make_unique<Utilities::X11MitShmImageBitmap>(display, 64, 48, 32);
    const Window window = TestSupport::mapUnmanagedWindow(display, 0, 0, 64, 48, 0,
                                                          TestSupport::WindowPixels::OffScreen);
    CompletionCounter counter(XShmGetEventBase(display) + ShmCompletion);
    QCoreApplication::instance()->installNativeEventFilter(&counter);
    constexpr int kBlits = 200;
    std::thread drawing([&] {
        for (int i = 0; i < kBlits; ++i)
            bitmap->bltToWindow(window, 0, 0, 0, 0, 64, 48, Bitmap::RasterCopy);
    });
    drawing.join();
    // The bound only ends a test that would hang.
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return counter.count.load() >= kBlits;
        },
        std::chrono::seconds(60)))
        << counter.count.load() << " of " << kBlits << " completion events reached the event loop";
    EXPECT_EQ(kBlits, counter.count.load());
    QCoreApplication::instance()->removeNativeEventFilter(&counter);
    XDestroyWindow(display, window);
    XSync(display, False);
}

} // namespace
