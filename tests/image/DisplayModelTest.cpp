/*
 * Drives the display model directly and reads its fields, its frame buffer bytes and its Qt
 * signals. A resize swaps the buffer and marks the whole area dirty, drawing calls widen the dirty
 * extents, and bufferChanged and bufferEnd announce what is to be painted. Floor and cursor
 * updates are posted as Qt events, so they show after the event queue has been run. Tests that
 * write into the buffer assert first that it exists, because the model can be left without one.
 */
#include "Bitmap.h"
#include "CursorShapes.h"
#include "DisplayModel.h"
#include "FrameBufferSize.h"
#include "LogCapture.h"
#include "QtCursorFactory.h"
#include "SharedMemoryLimit.h"
#include "XvfbGuard.h"

#include <Cursors.h>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using Receiver::DisplayModel;

namespace {

// Right and bottom are exclusive: a fully dirty 1024 x 768 frame is {0, 0, 1024, 768}. Comparisons
// with a braced value need their own parentheses inside the test macros, which would otherwise
// split at the commas.
struct Extents {
    int left, top, right, bottom;
    bool operator==(const Extents& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// The receiver's cursor factory, as the session hands it to its model.
std::unique_ptr<Cursors::ICursorFactory> cursors()
{
    return std::make_unique<Cursors::QtCursorFactory>();
}

Extents extents(const DisplayModel& m)
{
    return {m.m_extentLeft, m.m_extentTop, m.m_extentRight, m.m_extentBottom};
}

TEST(DisplayModel, starts_black_1024_by_768_all_dirty)
{
    REQUIRE_X_DISPLAY();
    DisplayModel model(nullptr, nullptr, cursors());
    EXPECT_EQ(1024, model.getDisplayWidth());
    EXPECT_EQ(768, model.getDisplayHeight());
    ASSERT_NE(nullptr, model.m_frameBuffer);
    // 1024 * 768 pixels of 4 bytes each.
    EXPECT_EQ(3145728, model.m_frameSize);
    const unsigned char* bits = model.m_frameBuffer->getBitmapBits()->getBits();
    for (int i = 0; i < model.m_frameSize; ++i)
        ASSERT_EQ(0, bits[i]);
    EXPECT_TRUE((Extents{0, 0, 1024, 768} == extents(model)));
    EXPECT_FALSE(model.m_floorOwner);
    EXPECT_EQ(Qt::ArrowCursor, model.m_currentCursor->shape());
}

TEST(DisplayModel, clear_blackens_every_byte_of_the_frame_buffer)
{
    REQUIRE_X_DISPLAY();
    DisplayModel model(nullptr, nullptr, cursors());
    model.setResolution(64, 32);
    ASSERT_TRUE(TestSupport::hasFrameBuffer(model, 64, 32));
    const std::size_t bytes = 64 * 32 * 4;
    std::memset(model.m_frameBuffer->getBitmapBits()->getBits(), 0xff, bytes);
    model.clear();
    const unsigned char* bits = model.m_frameBuffer->getBitmapBits()->getBits();
    for (std::size_t i = 0; i < bytes; ++i)
        ASSERT_EQ(0, bits[i]) << i;
}

TEST(DisplayModel, resolution_change_replaces_the_buffer_only_when_the_size_differs)
{
    REQUIRE_X_DISPLAY();
    DisplayModel model(nullptr, nullptr, cursors());
    QSignalSpy resized(&model, &DisplayModel::signalResolutionModified);
    const Utilities::Bitmap* first = model.m_frameBuffer.get();
    model.setResolution(1024, 768);
    // An equal size keeps the very same bitmap, yet the signal is still sent, so listeners can't
    // take it as proof of a new buffer.
    EXPECT_EQ(first, model.m_frameBuffer.get());
    ASSERT_EQ(1, resized.count());
    EXPECT_EQ(1024, resized.at(0).at(0).toInt());

    // Emptying the extents first shows that the resize itself marks the new area dirty.
    model.resetExtents();
    model.setResolution(1280, 1024);
    EXPECT_TRUE(TestSupport::hasFrameBuffer(model, 1280, 1024));
    EXPECT_TRUE((Extents{0, 0, 1280, 1024} == extents(model)));
    EXPECT_EQ(2, resized.count());
}

TEST(DisplayModel, refuses_absurd_sizes_and_keeps_the_old_buffer)
{
    REQUIRE_X_DISPLAY();
    DisplayModel model(nullptr, nullptr, cursors());
    QSignalSpy resized(&model, &DisplayModel::signalResolutionModified);
    TestSupport::LogCapture log(2);
    const Utilities::Bitmap* kept = model.m_frameBuffer.get();
    // Zero and negative sides, one side just too long, and products that overflow: 65535 * 65535 *
    // 4 is about 17 * 10^9 bytes, far beyond 32 bits.
    const int sizes[][2] = {{0, 768}, {1024, 0}, {-1, -1}, {16385, 10}, {INT_MAX, INT_MAX}, {65535, 65535}};
    for (const auto& s : sizes) {
        model.setResolution(s[0], s[1]);
        EXPECT_EQ(kept, model.m_frameBuffer.get()) << s[0] << "x" << s[1];
        EXPECT_TRUE(TestSupport::hasFrameBuffer(model, 1024, 768)) << s[0] << "x" << s[1];
    }
    // A refused size signals too, with the width that was kept; takeLast needs that entry to
    // exist.
    EXPECT_EQ(1024, resized.takeLast().at(0).toInt());  // the size the model really has
    EXPECT_TRUE(log.contains("DisplayModel::setResolution refused 16385x10"));
}

// A frame buffer that cannot be made (here: a shared segment above the
// system's limit) leaves the model at the new size without one; clearing and
// copying then touch nothing, and the next resize that succeeds brings one back.
TEST(DisplayModel, unallocatable_size_leaves_no_frame_buffer_until_the_next_resize)
{
    REQUIRE_X_DISPLAY();
    DisplayModel model(nullptr, nullptr, cursors());
    QSignalSpy resized(&model, &DisplayModel::signalResolutionModified);
    TestSupport::LogCapture log(2);
    const std::string why =
        TestSupport::runUnderSharedMemoryLimit(4096, [&] { model.setResolution(800, 600); });
    if (!why.empty())
        GTEST_SKIP() << why;
    EXPECT_EQ(nullptr, model.m_frameBuffer);
    EXPECT_EQ(800, model.m_width);
    EXPECT_EQ(600, model.m_height);
    EXPECT_TRUE((Extents{0, 0, 800, 600} == extents(model)));
    EXPECT_EQ(800, resized.takeLast().at(0).toInt());
    EXPECT_FALSE(log.contains("DisplayModel::setResolution")) << "the factory says why";
    EXPECT_TRUE(log.contains("X11ReceiverBitmapFactory::createBitmap Failed to create bitmap: "
                             "allocateAndAttachShm: shmget failed: 22"));
    model.clear();
    model.clearRect(0, 0, 10, 10);
    model.copyRect(0, 0, 10, 10, 5, 5);
    // The model has recorded 800 x 600 although the buffer failed, so asking for that size again
    // counts as no change. A different size is needed to recover.
    model.setResolution(800, 600);
    EXPECT_EQ(nullptr, model.m_frameBuffer) << "same size: nothing is made";
    model.setResolution(640, 480);
    EXPECT_TRUE(TestSupport::hasFrameBuffer(model, 640, 480));
}

TEST(DisplayModel, extents_grow_to_the_union_and_reset_empty)
{
    REQUIRE_X_DISPLAY();
    DisplayModel model(nullptr, nullptr, cursors());
    model.resetExtents();
    // The empty state is an inverted rectangle: left and top at the frame's size, right and bottom
    // at 0. The first update then wins each minimum and maximum.
    EXPECT_TRUE((Extents{1024, 768, 0, 0} == extents(model)));
    model.updateExtents(10, 20, 30, 40);
    EXPECT_TRUE((Extents{10, 20, 40, 60} == extents(model)));
    // An empty rectangle still takes part in the union: its corner pulls left and top to 0, while
    // right and bottom stay at 40 and 60.
    model.updateExtents(0, 0, 0, 0);
    EXPECT_TRUE((Extents{0, 0, 40, 60} == extents(model)));
}

TEST(DisplayModel, intermediate_is_silent_in_global_update_mode_and_end_always_paints)
{
    REQUIRE_X_DISPLAY();
    DisplayModel model(nullptr, nullptr, cursors());
    QSignalSpy changed(&model, &DisplayModel::bufferChanged);
    QSignalSpy ended(&model, &DisplayModel::bufferEnd);
    model.m_globalImageUpdate = true;
    model.intermediate();
    EXPECT_EQ(0, changed.count());
    // end() sends bufferChanged as well as bufferEnd, even in the global mode that silenced
    // intermediate().
    model.end();
    EXPECT_EQ(1, changed.count());
    EXPECT_EQ(1, ended.count());
    model.m_globalImageUpdate = false;
    model.intermediate();
    EXPECT_EQ(2, changed.count());
}

TEST(DisplayModel, clear_rect_blacks_only_the_part_inside_the_frame)
{
    REQUIRE_X_DISPLAY();
    DisplayModel model(nullptr, nullptr, cursors());
    model.setResolution(8, 4);
    ASSERT_TRUE(TestSupport::hasFrameBuffer(model, 8, 4));
    std::memset(model.m_frameBuffer->getBitmapBits()->getBits(), 0xff, 8 * 4 * 4);
    model.clearRect(-2, 0, 4, 1);  // columns 0 and 1 of row 0
    std::uint32_t p;
    // Bytes 4 to 7 are column 1, the last one cleared; bytes 8 to 11 are column 2, the first one
    // that must stay white.
    std::memcpy(&p, model.m_frameBuffer->getBitmapBits()->getBits() + 4, 4);
    EXPECT_EQ(0u, p);
    std::memcpy(&p, model.m_frameBuffer->getBitmapBits()->getBits() + 8, 4);
    EXPECT_EQ(0xffffffffu, p);
    // Corner plus size overflows an int here; the call just has to return without touching memory
    // outside the buffer.
    model.clearRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
}

TEST(DisplayModel, floor_owner_and_cursor_shape_apply_on_the_gui_thread_in_order)
{
    REQUIRE_X_DISPLAY();
    DisplayModel model(nullptr, nullptr, cursors());
    QSignalSpy floor(&model, &DisplayModel::signalFloorOwnerChanged);
    QSignalSpy shape(&model, &DisplayModel::signalCursorShapeChanged);
    model.updateFloorOwner(true);
    // One bit per pixel: 32 columns take 4 bytes a row, and the 16 columns of the second shape
    // take 2.
    Cursors::ICursorShapeData first =
        CursorShapes::windowsMono(32, 32, std::vector<uint8_t>(4 * 32, 0x00), std::vector<uint8_t>(4 * 32, 0xFF));
    first.hotX = 3;
    first.hotY = 4;
    Cursors::ICursorShapeData second =
        CursorShapes::windowsMono(16, 32, std::vector<uint8_t>(2 * 32, 0x00), std::vector<uint8_t>(2 * 32, 0xFF));
    second.hotX = 7;
    second.hotY = 4;
    model.updateCursorShape(first);
    model.updateCursorShape(second);
    EXPECT_FALSE(model.m_floorOwner);  // posted, not yet applied
    // Runs the posted updates on this thread. Both shapes are applied in the order they were sent,
    // so the second one's width 16 and hot spot 7 remain.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(model.m_floorOwner);
    EXPECT_EQ(1, floor.count());
    EXPECT_EQ(2, shape.count());
    EXPECT_EQ(16, model.m_cursorWidth);
    EXPECT_EQ(32, model.m_cursorHeight);
    EXPECT_EQ(7, model.m_cursorHotX);
    EXPECT_NE(Qt::ArrowCursor, model.m_currentCursor->shape()) << "the sender's shape";
    ASSERT_NE(nullptr, model.getCursorAndMaskBitmap());
    EXPECT_EQ(16, model.getCursorAndMaskBitmap()->getWidth());
    // clear() acts at once, without the event queue, and announces the loss of the floor with a
    // second signal.
    model.clear();
    EXPECT_FALSE(model.m_floorOwner);
    EXPECT_EQ(2, floor.count());
    EXPECT_EQ(Qt::ArrowCursor, model.m_currentCursor->shape()) << "clear brings the arrow back";
}

} // namespace
