// The session's mirror of the sender's lens: bounding box, the frame-buffer area
// the lens stops covering, and one signal per change.

#include "DisplayViewStandIn.h"
#include "FrameBufferSize.h"
#include "SessionFixture.h"

#include "DisplayModel.h"
#include "XvfbGuard.h"

#include <gtest/gtest.h>

namespace {

Sender::IIceLensRect rect(int x, int y, int w, int h)
{
    Sender::IIceLensRect r;
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
    return r;
}

class SessionLens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_X_DISPLAY();
        session.getDisplayModel()->setResolution(200, 100);
        // A fatal failure in SetUp keeps the test body from running, so no test measures extents
        // against a missing frame buffer.
        ASSERT_TRUE(TestSupport::hasFrameBuffer(*session.getDisplayModel(), 200, 100));
        QObject::connect(&session, &Receiver::IReceiverSession::signalLensModified,
                         [this](Receiver::IReceiverSession&) { ++modified; });
    }

    // Made before the session, which asks for its view: the stand-in.
    struct StandInViews
    {
        StandInViews() { Receiver::IDisplayViewFactory::install(&SessionTest::standInViews()); }
    } views;
    // Members are constructed in declaration order, so this must stay below views.
    SessionTest::LinkedSession session;
    int modified = 0;
};

TEST_F(SessionLens, moving_the_viewport_clears_what_it_no_longer_covers)
{
    session.setLensViewport({rect(0, 0, 100, 100)});
    Receiver::DisplayModel& model = *session.getDisplayModel();
    // Forgets what the first viewport touched, leaving only the extents of the move.
    model.resetExtents();
    session.setLensViewport({rect(50, 0, 100, 100)});
    // The lens goes from x 0..100 to 50..150, so it uncovers the strip 0..50 over the full height
    // of 100.
    EXPECT_EQ(0, model.m_extentLeft);
    EXPECT_EQ(50, model.m_extentRight);
    EXPECT_EQ(0, model.m_extentTop);
    EXPECT_EQ(100, model.m_extentBottom);
    EXPECT_EQ(2, modified);
    session.setLensViewport({rect(50, 0, 100, 100)});  // unchanged: nothing
    EXPECT_EQ(2, modified);
}

TEST_F(SessionLens, bounding_box_unites_rectangles_within_the_frame_buffer)
{
    session.setLensViewport({rect(0, 0, 10, 10), rect(90, 90, 10, 10)});
    const Sender::IIceLensRect box = session.getLensBoundingBox();
    EXPECT_EQ(rect(0, 0, 100, 100), box);
    // Outside the frame, negative sizes and edges past the int range add nothing.
    session.setLensViewport({rect(10, 10, 5, 5), rect(500, 500, 10, 10), rect(0, 0, -20, 50),
                             rect(2147483600, 0, 2147483600, 10)});
    // Only the first rectangle counts: 500 lies beyond the 200 by 100 frame, a width of -20 is
    // empty, and 2147483600 + 2147483600 would overflow an int.
    EXPECT_EQ(rect(10, 10, 5, 5), session.getLensBoundingBox());
}

TEST_F(SessionLens, enabling_clears_outside_the_lens_once_and_disabling_signals_once)
{
    session.setLensViewport({rect(0, 0, 50, 100)});
    // Setting the viewport has already signalled, so the count is taken relative to this point.
    const int before = modified;
    Receiver::DisplayModel& model = *session.getDisplayModel();
    model.resetExtents();
    session.enableLens();
    EXPECT_TRUE(session.isLensEnabled());
    // With the lens over x 0..50 of a frame 200 wide, enabling clears 50..200.
    EXPECT_EQ(50, model.m_extentLeft);
    EXPECT_EQ(200, model.m_extentRight);
    session.enableLens();
    session.disableLens();
    session.disableLens();
    // Four calls but two signals: the repeated enable and the repeated disable change nothing and
    // stay silent.
    EXPECT_EQ(before + 2, modified);
    EXPECT_FALSE(session.isLensEnabled());
}

} // namespace
