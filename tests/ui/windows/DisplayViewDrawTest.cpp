// The display view's drawing, read back from the X server: model paints, the
// software cursor and its save-under, floor ownership, the Setup Mode tint and
// the connection-warning overlay, and a resolution change racing image updates.

#include "CursorShapes.h"
#include "FrameBufferSize.h"
#include "ViewFixture.h"

#include "SettingKeys.h"
#include "XvfbGuard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutexLocker>
#include <QTest>
#include <QX11Info>

#include <X11/Xlib.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

using namespace ViewTest;

namespace {

constexpr uint32_t kGrey = 0x404040;
constexpr uint32_t kRed = 0xFF0000;

class DisplayViewDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_X_DISPLAY();
        view = makeSessionWithView(session);
        ASSERT_NE(nullptr, view);
        model = session->getDisplayModel();
        model->setResolution(200, 100);
        ASSERT_TRUE(TestSupport::hasFrameBuffer(*model, 200, 100));
        processEvents();
        view->move(0, 0);
        keepContents(view->winId());
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        fillFrame(*model, 0, 0, 200, 100, kGrey);
        model->end();
        // Exposures still on their way (a loaded X server) are drawn before the test.
        ASSERT_TRUE(QTest::qWaitFor([this] { return shown(199, 99) == kGrey && shown(0, 0) == kGrey; }, 5000));
        QTest::qWait(20);
    }

    void TearDown() override
    {
        delete view;  // no window adopted it: as its window would
        session.reset();
    }

    // Sends the model a Windows shape of w x h, as the image servant does, and
    // lets the GUI thread apply it: every pixel with the AND bit andBit and the
    // 32-bit XOR pixel xorPixel (0xAARRGGBB); alpha: the alpha form, which has
    // no AND image.
    void sendShape(int w, int h, bool andBit, uint32_t xorPixel, bool alpha)
    {
        const std::vector<uint8_t> andBits(alpha ? 0 : static_cast<std::size_t>((w + 7) / 8 * h),
                                           andBit ? 0xFF : 0x00);
        const std::vector<uint32_t> pixels(static_cast<std::size_t>(w * h), xorPixel);
        model->updateCursorShape(CursorShapes::windowsColour(w, h, andBits, pixels, alpha));
        QCoreApplication::sendPostedEvents(model);
        EXPECT_EQ(QSize(w, h), QSize(model->m_cursorWidth, model->m_cursorHeight))
            << "the shape was applied";
    }

    // The software cursor of w x h at (x, y): AND bits clear, XOR pixels red.
    void redCursorAt(int x, int y, int w = 4, int h = 4)
    {
        sendShape(w, h, false, kRed, false);
        model->updateCursorPosition(static_cast<short>(x), static_cast<short>(y));
    }

    uint32_t shown(int x, int y) { return windowPixel(view->winId(), x, y); }

    // The window shows the red 4 x 4 cursor at (x, y), and the frame beside it.
    void expectCursorAt(int x, int y)
    {
        for (const QPoint p : {QPoint(x, y), QPoint(x + 3, y), QPoint(x, y + 3), QPoint(x + 3, y + 3)})
            EXPECT_EQ(kRed, shown(p.x(), p.y())) << p.x() << "," << p.y();
        for (const QPoint p : {QPoint(x - 1, y), QPoint(x + 4, y + 3), QPoint(x, y - 1), QPoint(x + 3, y + 4)})
            EXPECT_NE(kRed, shown(p.x(), p.y())) << p.x() << "," << p.y();
    }

    // Paints (x, y, w, h) of the window with kMark, past the view.
    void markWindow(int x, int y, int w, int h)
    {
        Display* display = QX11Info::display();
        GC gc = XCreateGC(display, view->winId(), 0, nullptr);
        XSetForeground(display, gc, kMark);
        XFillRectangle(display, view->winId(), gc, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
        XFreeGC(display, gc);
    }

    // The window's pixel at (x, y) once a model paint of that pixel (its frame
    // pixel unchanged) has shown it through the decorators standing.
    uint32_t repainted(int x, int y)
    {
        fillFrame(*model, x, y, 1, 1, framePixel(*model, x, y));
        model->end();
        return shown(x, y);
    }

    static constexpr uint32_t kMark = 0x00ABCDEF;

    SettingGuard settings;
    std::unique_ptr<ScriptedSession> session;
    Receiver::DisplayView* view = nullptr;
    Receiver::DisplayModel* model = nullptr;
};

TEST_F(DisplayViewDraw, model_paint_shows_the_dirty_rectangle_of_the_frame_buffer)
{
    EXPECT_EQ(kGrey, shown(150, 50));
    fillFrame(*model, 10, 10, 20, 20, 0x00FF00);
    model->end();
    EXPECT_EQ(0x00FF00u, shown(15, 15));
    EXPECT_EQ(kGrey, shown(35, 35));
    // Extents are reset after the paint: a paint with nothing dirty shows nothing new.
    EXPECT_EQ(model->getDisplayWidth(), model->m_extentLeft);
}

TEST_F(DisplayViewDraw, software_cursor_moves_in_the_window_and_never_stays_in_the_frame_buffer)
{
    redCursorAt(20, 20);
    EXPECT_EQ(kGrey, framePixel(*model, 21, 21));
    expectCursorAt(20, 20);

    redCursorAt(60, 30);
    for (const QPoint p : {QPoint(20, 20), QPoint(21, 21), QPoint(23, 23)})
        EXPECT_EQ(kGrey, shown(p.x(), p.y())) << "old cursor erased at " << p.x() << "," << p.y();
    expectCursorAt(60, 30);
    EXPECT_EQ(kRed, shown(61, 31));
    EXPECT_EQ(kGrey, framePixel(*model, 61, 31));

    // A model paint draws the cursor over the new pixels, and restores them.
    fillFrame(*model, 55, 25, 20, 20, 0x0000FF);
    model->end();
    EXPECT_EQ(kRed, shown(61, 31));
    EXPECT_EQ(0x0000FFu, shown(70, 40));
    EXPECT_EQ(0x0000FFu, framePixel(*model, 61, 31));
}

// A cursor move shows the window exactly the rectangle around the old and the
// new place, taken from the frame buffer with the cursor drawn in, and leaves
// the frame buffer clean and the X server done with every request.
TEST_F(DisplayViewDraw, a_cursor_move_shows_the_union_of_both_places_and_cleans_the_frame)
{
    redCursorAt(20, 20);
    ASSERT_EQ(kRed, shown(21, 21));
    // Marks the window around both places, so that what the copy covers shows.
    markWindow(10, 10, 70, 40);
    Display* display = QX11Info::display();
    model->updateCursorPosition(60, 30);
    EXPECT_EQ(LastKnownRequestProcessed(display), NextRequest(display) - 1) << "not synchronised";
    expectCursorAt(60, 30);
    EXPECT_EQ(kGrey, shown(21, 21)) << "old cursor erased";
    for (const QPoint p : {QPoint(20, 20), QPoint(63, 20), QPoint(20, 33), QPoint(40, 25)})
        EXPECT_EQ(kGrey, shown(p.x(), p.y())) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(19, 20), QPoint(64, 33), QPoint(40, 34), QPoint(40, 19)})
        EXPECT_EQ(kMark, shown(p.x(), p.y())) << p.x() << "," << p.y();
    EXPECT_EQ(kGrey, framePixel(*model, 61, 31));
    EXPECT_EQ(kGrey, framePixel(*model, 63, 33));
}

TEST_F(DisplayViewDraw, cursor_masks_combine_as_and_then_xor_or_as_alpha)
{
    struct Case {
        bool andBit;
        uint32_t xorPixel;
        bool alpha;
        uint32_t expected;
    } cases[] = {
        {true, 0x00000000u, false, kGrey},     // transparent
        {false, 0x0000FF00u, false, 0x00FF00}, // opaque green
        {true, 0x00FFFFFFu, false, 0xBFBFBF},  // inverted
        {false, 0xFFFF0000u, true, kRed},      // opaque alpha
        {false, 0x00FF0000u, true, kGrey},     // transparent alpha
    };
    int x = 5;
    for (const Case& c : cases) {
        sendShape(4, 4, c.andBit, c.xorPixel, c.alpha);
        model->updateCursorPosition(static_cast<short>(x), 5);
        EXPECT_EQ(c.expected, shown(x + 1, 6)) << c.andBit << " " << std::hex << c.xorPixel;
        EXPECT_EQ(kGrey, framePixel(*model, x + 1, 6));
        x += 20;
    }
}

// The sender places its cursor anywhere a short reaches and sends shapes
// larger than the frame: the part inside is drawn, the rest cut off, and the
// frame buffer comes back whole.
TEST_F(DisplayViewDraw, cursor_across_or_beyond_the_frame_edges_is_cut_and_restored)
{
    struct Case {
        short x, y;
        int w, h;
        QPoint inside;  // a cursor pixel on the frame, or (-1, -1) for none
    } cases[] = {
        {-2, -2, 4, 4, {0, 0}},
        {198, 98, 4, 4, {199, 99}},
        {-100, 50, 4, 4, {-1, -1}},
        {300, 300, 4, 4, {-1, -1}},
        {32767, -32768, 4, 4, {-1, -1}},
        {-32768, 32767, 4, 4, {-1, -1}},
        {-10, -10, 256, 256, {150, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        redCursorAt(c.x, c.y, c.w, c.h);
        if (c.inside.x() >= 0) {
            EXPECT_EQ(kRed, shown(c.inside.x(), c.inside.y()));
        }
        for (const QPoint p : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 99), QPoint(199, 99), QPoint(150, 80)})
            EXPECT_EQ(kGrey, framePixel(*model, p.x(), p.y())) << p.x() << "," << p.y();
    }
}

// The pixels under a cursor of a new size are kept whole: moved on, the cursor
// leaves the window and the frame buffer as they were.
TEST_F(DisplayViewDraw, pixels_under_a_shape_of_another_size_come_back_whole)
{
    redCursorAt(10, 10, 4, 4);
    fillFrame(*model, 0, 0, 40, 30, 0x00FF00);
    model->end();
    redCursorAt(12, 10, 8, 6);
    ASSERT_EQ(kRed, shown(19, 15));
    redCursorAt(100, 50, 8, 6);
    for (const QPoint p : {QPoint(12, 10), QPoint(19, 10), QPoint(12, 15), QPoint(19, 15)}) {
        EXPECT_EQ(0x00FF00u, shown(p.x(), p.y())) << p.x() << "," << p.y();
        EXPECT_EQ(0x00FF00u, framePixel(*model, p.x(), p.y())) << p.x() << "," << p.y();
    }
    redCursorAt(10, 10, 2, 2);
    redCursorAt(150, 50, 2, 2);
    for (const QPoint p : {QPoint(10, 10), QPoint(11, 11)})
        EXPECT_EQ(0x00FF00u, framePixel(*model, p.x(), p.y())) << p.x() << "," << p.y();
}

// Until the sender's first shape there is no cursor to draw: positions draw
// nothing and paints show the frame as it is; the first shape then shows at the
// position last sent.
TEST_F(DisplayViewDraw, no_cursor_is_drawn_before_the_first_shape)
{
    model->updateCursorPosition(30, 30);
    model->updateCursorPosition(70, 70);
    for (const QPoint p : {QPoint(31, 31), QPoint(71, 71)})
        EXPECT_EQ(kGrey, shown(p.x(), p.y())) << p.x() << "," << p.y();
    fillFrame(*model, 0, 0, 200, 100, 0x123456);
    model->end();
    EXPECT_EQ(0x123456u, framePixel(*model, 71, 71));
    EXPECT_EQ(0x123456u, shown(71, 71));
    sendShape(4, 4, false, kRed, false);
    expectCursorAt(70, 70);
    EXPECT_EQ(0x123456u, framePixel(*model, 71, 71));
}

TEST_F(DisplayViewDraw, floor_owner_erases_the_software_cursor_and_resets_its_rectangles)
{
    redCursorAt(40, 40);
    ASSERT_EQ(kRed, shown(41, 41));
    model->doUpdateFloorOwner(true);
    EXPECT_EQ(kGrey, shown(41, 41));
    // While the local pointer owns the floor a position update draws nothing.
    model->updateCursorPosition(80, 40);
    EXPECT_EQ(kGrey, shown(81, 41));
    // The rectangles were reset: the cursor comes back showing its own
    // rectangle only, nothing of its place before the floor changed.
    markWindow(30, 30, 90, 30);
    model->doUpdateFloorOwner(false);
    expectCursorAt(80, 40);
    for (const QPoint p : {QPoint(41, 41), QPoint(60, 42), QPoint(79, 40)})
        EXPECT_EQ(kMark, shown(p.x(), p.y())) << p.x() << "," << p.y();
}

TEST_F(DisplayViewDraw, exposure_shows_the_frame_buffer_without_the_cursor)
{
    redCursorAt(40, 40);
    ASSERT_EQ(kRed, shown(41, 41));
    view->repaint(30, 30, 30, 30);
    EXPECT_EQ(kGrey, shown(41, 41));
    // Until a model paint covers it.
    fillFrame(*model, 40, 40, 4, 4, kGrey);
    model->end();
    EXPECT_EQ(kRed, shown(41, 41));
}

// The view draws every pixel of its window itself: its X window has no
// background of its own that the server would clear exposed parts to.
TEST_F(DisplayViewDraw, window_has_no_background_to_clear_to)
{
    ASSERT_EQ(kGrey, shown(100, 50));
    XClearArea(QX11Info::display(), view->winId(), 0, 0, 0, 0, False);
    EXPECT_EQ(kGrey, shown(100, 50));
}

TEST_F(DisplayViewDraw, setup_mode_tint_and_warning_overlay_stack_and_clear)
{
    settings.setKey(Receiver::Keys::NetworkTimeoutIsGuiEnabled, "1");
    view->setHighlightColor(0.5, 0, 0, 255);
    view->setHighlightColorEnable(true);
    const uint32_t tinted = shown(150, 80);
    EXPECT_GT(tinted & 0xFF, 0x60u) << std::hex << tinted;

    view->slotConnectionWarning(*session);
    const uint32_t warned = shown(150, 80);
    EXPECT_GT((warned >> 16) & 0xFF, (tinted >> 16) & 0xFF) << std::hex << warned;
    EXPECT_EQ(warned, repainted(150, 80)) << "the tint, and the warning's tint over it";
    view->slotConnectionWarning(*session);
    EXPECT_EQ(warned, repainted(150, 80)) << "a repeated warning stacks nothing";

    view->setHighlightColorEnable(false);
    EXPECT_EQ(warned, repainted(150, 80)) << "the tint does not change under the warning";

    view->slotQuasiMode(true);  // Setup Mode while the warning shows
    view->slotConnectionOk(*session);
    EXPECT_EQ(warned, shown(150, 80)) << "not redrawn until the next image update";
    fillFrame(*model, 0, 0, 1, 1, kGrey);
    model->end();  // the next paint covers the whole frame: grey 0x40 half toward 128
    const uint32_t grey = shown(150, 80);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(0x60, int((grey >> shift) & 0xFF), 2) << std::hex << grey;
    EXPECT_EQ(grey, repainted(150, 80)) << "the warning gone, the fixed grey tint alone";
}

// Setup Mode in the view shows its tint with the next paint, and leaving it
// takes the tint away; the setting that forbids Setup Mode keeps it out.
TEST_F(DisplayViewDraw, setup_mode_tints_the_frame_until_it_ends_and_follows_the_setting)
{
    settings.setKey(Receiver::Keys::HotkeysIsSetupModeEnabled, "1");
    view->setHighlightColor(0.5, 0, 0, 255);
    view->slotQuasiSequenceActivated(0);
    const uint32_t tinted = repainted(150, 80);
    EXPECT_GT(tinted & 0xFF, 0x60u) << std::hex << tinted;
    view->slotQuasiSequenceDeactivated(0);
    EXPECT_EQ(kGrey, repainted(150, 80));

    settings.setKey(Receiver::Keys::HotkeysIsSetupModeEnabled, "0");
    view->slotQuasiMode(true);
    EXPECT_EQ(kGrey, repainted(150, 80));
}

// A disconnect takes the warning away without drawing; the next paint shows the
// frame as it is, and the next warning shows again.
TEST_F(DisplayViewDraw, disconnect_drops_the_warning_overlay_without_redrawing)
{
    settings.setKey(Receiver::Keys::NetworkTimeoutIsGuiEnabled, "1");
    view->slotConnectionWarning(*session);
    const uint32_t warned = shown(150, 80);
    ASSERT_NE(kGrey, warned);
    view->disconnected();
    EXPECT_EQ(warned, shown(150, 80)) << "not redrawn";
    EXPECT_EQ(kGrey, repainted(150, 80));
    view->slotConnectionWarning(*session);
    EXPECT_EQ(warned, shown(150, 80)) << "the next warning shows again";
}

TEST_F(DisplayViewDraw, software_cursor_is_tinted_with_the_frame_in_setup_mode)
{
    view->setHighlightColor(0.5, 0, 0, 255);
    view->setHighlightColorEnable(true);
    redCursorAt(20, 20);
    const uint32_t cursor = shown(21, 21);
    EXPECT_NEAR(0x80, int((cursor >> 16) & 0xFF), 2) << std::hex << cursor;
    EXPECT_NEAR(0x7F, int(cursor & 0xFF), 2) << std::hex << cursor;
    EXPECT_EQ(shown(150, 80), shown(25, 25)) << "beside the cursor the frame's tint";
    EXPECT_EQ(kGrey, framePixel(*model, 21, 21));
}

TEST_F(DisplayViewDraw, warning_with_the_gui_setting_off_changes_nothing)
{
    settings.setKey(Receiver::Keys::NetworkTimeoutIsGuiEnabled, "0");
    view->slotConnectionWarning(*session);
    EXPECT_EQ(kGrey, shown(150, 80));
    EXPECT_EQ(kGrey, repainted(150, 80)) << "no warning";
}

TEST_F(DisplayViewDraw, colorizer_tints_the_modified_rectangle_for_one_frame)
{
    view->enableColorizer(true);
    fillFrame(*model, 10, 10, 30, 30, kGrey);
    model->modifyRect(10, 10, 30, 30);
    model->end();
    const uint32_t tinted = shown(20, 20);
    EXPECT_GT((tinted >> 16) & 0xFF, 0x90u) << std::hex << tinted;
    EXPECT_EQ(kGrey, framePixel(*model, 20, 20));
    model->end();  // the next frame erases the tint
    EXPECT_EQ(kGrey, shown(20, 20));
    view->enableColorizer(false);
}

TEST_F(DisplayViewDraw, resolution_change_resizes_the_view_on_the_gui_thread)
{
    std::thread ice([this] { model->setResolution(320, 240); });
    ice.join();
    EXPECT_EQ(QSize(200, 100), view->size()) << "no geometry change off the GUI thread";
    processEvents();
    EXPECT_EQ(QSize(320, 240), view->size());
    EXPECT_EQ(QSize(320, 240), view->maximumSize());
    model->setResolution(320, 240);  // the same size still posts the resize
    view->resize(10, 10);
    processEvents();
    EXPECT_EQ(QSize(320, 240), view->size());
}

// Image updates on one thread and resolution changes on another, as two Ice
// dispatch threads deliver them: every paint sees one whole frame buffer.
TEST_F(DisplayViewDraw, resolution_changes_racing_updates_never_tear_a_paint)
{
    redCursorAt(50, 50);
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread updates([&] {
        uint32_t colour = 1;
        while (!stop) {
            {
                QMutexLocker lock(&model->mutex());
                const int w = model->m_width, h = model->m_height;
                fillFrame(*model, 0, 0, w, h, colour++);
                model->modifyRect(0, 0, w, h);
            }
            model->updateCursorPosition(static_cast<short>(colour % 300), 50);
            model->end();
            ++frames;
        }
    });
    std::thread resizes([&] {
        for (int i = 0; i < 60; ++i)
            model->setResolution(i % 2 ? 64 : 400, i % 2 ? 48 : 300);
    });
    resizes.join();
    while (frames < 100)
        std::this_thread::yield();
    stop = true;
    updates.join();
    // Every event the threads posted, and those these post in turn, however
    // long a loaded machine takes to deliver them.
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // A top-level window's size follows the X server's word on each resize,
    // which a loaded server gives late: the last size asked for holds in the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->size() == QSize(64, 48); }, 10000))
        << view->size().width() << "x" << view->size().height();
    fillFrame(*model, 0, 0, 64, 48, 0x00FF00);
    model->updateCursorPosition(0, 0); // away from the pixel read below
    model->end();
    EXPECT_EQ(0x00FF00u, shown(60, 40));
}

} // namespace
