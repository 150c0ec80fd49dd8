/*
 * Calls the image servant's methods directly, without a network, and checks three places: the
 * frame buffer's pixels, the model's signals and the recording session's counters. Updates and
 * copies change the buffer and the dirty extents; endImageUpdate then closes the frame, has it
 * painted and returns a credit to the session. A rectangle that can't be applied is still counted
 * and its frame still returns a credit, so many tests pair an untouched frame with a rising
 * counter. The frame starts in one background colour, which payload pixels never use.
 */
#include "Bitmap.h"
#include "FrameBufferSize.h"
#include "ImageBytes.h"
#include "CSlot.h"
#include "DisplayModel.h"
#include "QtCursorFactory.h"
#include "LogCapture.h"
#include "ReceiverImpl.h"
#include "RecordingImageSession.h"
#include "SharedMemoryLimit.h"
#include "VRXIceStats.h"
#include "XvfbGuard.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using Receiver::DisplayModel;
using Receiver::ReceiverImpl;
using Receiver::ReceiverImplPtr;

namespace {

constexpr int W = 64;
constexpr int H = 48;
constexpr std::uint32_t kBackground = 0x00abcdefu;

// A servant over a 64 x 48 frame buffer filled with kBackground.
class ReceiverImplTest : public ::testing::Test
{
protected:
    ReceiverImplTest() : model(nullptr, nullptr, std::make_unique<Cursors::QtCursorFactory>()) {}
    // The frame buffer has to exist before fillFrame writes into it, and the servant comes last so
    // that it starts on a model of the final size.
    void SetUp() override
    {
        REQUIRE_X_DISPLAY();
        model.setResolution(W, H);
        ASSERT_TRUE(TestSupport::hasFrameBuffer(model, W, H));
        fillFrame(kBackground);
        servant = new ReceiverImpl(session, model);
    }
    // The servant is null if SetUp stopped early. Otherwise this handle must be the last one:
    // releasing it destroys the servant, which reports its end to the session exactly once. A test
    // that leaves another reference behind fails here.
    ~ReceiverImplTest() override
    {
        if (!servant)
            return;
        servant = nullptr;
        EXPECT_EQ(1, session.deleted.load());
    }

    void fillFrame(std::uint32_t v)
    {
        for (int i = 0; i < W * H; ++i)
            std::memcpy(model.m_frameBuffer->getBitmapBits()->getBits() + 4 * i, &v, 4);
    }
    // Indexes with the fixture's width W, so it gives the right pixel only while the frame is 64
    // wide; a test that resizes the model has to compute the offset itself.
    std::uint32_t at(int x, int y) const
    {
        std::uint32_t v;
        std::memcpy(&v, model.m_frameBuffer->getBitmapBits()->getBits() + (y * W + x) * 4, 4);
        return v;
    }
    // A RAW payload whose pixels name their place in the rectangle.
    static Ice::ByteSeq rawPayload(int width, int height, std::uint32_t tag = 0x00100000u)
    {
        Ice::ByteSeq bytes(static_cast<std::size_t>(width) * height * 4);
        // Pixels are numbered row by row: in a rectangle 3 wide, the pixel at column 1 of row 1
        // holds tag + 4.
        for (int i = 0; i < width * height; ++i) {
            const std::uint32_t v = tag + static_cast<std::uint32_t>(i);
            std::memcpy(bytes.data() + 4 * i, &v, 4);
        }
        return bytes;
    }
    // The payload always fits the size given, whatever the codec. Coordinates are narrowed to 16
    // bits as the call requires, so larger values need putImage.
    void put(int x, int y, int width, int height, ZyrCodec::ImageCodec codec = ZyrCodec::CodecRaw)
    {
        const Ice::ByteSeq data = rawPayload(width, height);
        servant->putImageUpdate(codec, static_cast<Ice::Short>(x), static_cast<Ice::Short>(y),
                                static_cast<Ice::Short>(width), static_cast<Ice::Short>(height),
                                Imagery::bytesOf(data), Ice::emptyCurrent);
    }
    // True when every pixel outside the rectangle still shows the background.
    bool untouchedOutside(int x, int y, int width, int height) const
    {
        for (int py = 0; py < H; ++py)
            for (int px = 0; px < W; ++px) {
                // With a width and height of 0 no pixel counts as inside, so passing (0, 0, 0, 0)
                // checks the entire frame.
                const bool inside = px >= x && px < x + width && py >= y && py < y + height;
                if (!inside && at(px, py) != kBackground)
                    return false;
            }
        return true;
    }

    DisplayModel model;
    RecordingImageSession session;
    ReceiverImplPtr servant;
};

TEST_F(ReceiverImplTest, raw_update_lands_at_its_place_and_the_frame_returns_a_credit)
{
    put(10, 5, 3, 2);
    EXPECT_EQ(0x00100000u, at(10, 5));
    EXPECT_EQ(0x00100002u, at(12, 5));
    EXPECT_EQ(0x00100003u, at(10, 6));
    EXPECT_EQ(0x00100005u, at(12, 6));
    EXPECT_TRUE(untouchedOutside(10, 5, 3, 2));
    servant->endImageUpdate(1, Ice::emptyCurrent);
    EXPECT_EQ(1, session.credits);
    EXPECT_EQ(1, session.stats.getNumFramebufferUpdates());
    EXPECT_EQ(1, session.stats.getNumModifyUpdates());
    // The count is 9 plus 3 bytes a pixel, here 27, and not the 24 bytes of the payload.
    EXPECT_EQ(9 + 3 * 2 * 3, session.stats.getNumFrameBufferBytesUpdated());
}

TEST_F(ReceiverImplTest, rectangle_ending_exactly_at_the_edges_is_decoded)
{
    put(W - 4, H - 2, 4, 2);
    // The update holds pixels 0 to 7, so number 7 has to land in the frame's last pixel. A right
    // edge equal to W is still inside.
    EXPECT_EQ(0x00100007u, at(W - 1, H - 1));
    EXPECT_TRUE(untouchedOutside(W - 4, H - 2, 4, 2));
}

// Plain ints, so that the cases can hold values beyond the 16 bits putImageUpdate takes; the test
// sends them through putImage.
struct BadRect {
    int x, y, width, height;
};

class MalformedUpdate : public ReceiverImplTest, public ::testing::WithParamInterface<BadRect> {};

TEST_P(MalformedUpdate, is_dropped_silently_and_counted_without_touching_the_frame)
{
    const BadRect r = GetParam();
    TestSupport::LogCapture log(5);
    QSignalSpy modified(&model, &DisplayModel::bufferModify);
    Imagery::IImage image;
    image.codec = ZyrCodec::CodecRaw;
    image.x = r.x;
    image.y = r.y;
    image.width = r.width;
    image.height = r.height;
    image.bitsPerPixel = 32;
    // The payload is 64 bytes whatever the rectangle says, since the rectangle alone has to cause
    // the refusal.
    image.data = rawPayload(4, 4);
    servant->putImage(image, Ice::emptyCurrent);
    EXPECT_TRUE(untouchedOutside(0, 0, 0, 0));
    EXPECT_EQ(0, modified.count());
    EXPECT_FALSE(log.contains("ReceiverImpl")) << log.text();
    servant->endImageUpdate(1, Ice::emptyCurrent);
    // Dropped or not, the update is counted and the frame gives its credit back.
    EXPECT_EQ(1, session.stats.getNumModifyUpdates());
    EXPECT_EQ(1, session.credits);
}

// Each case breaks one bound. INT_MAX - 1 + 4 would wrap to a negative right edge and slip under a
// plain comparison with W. The empty rectangle at W + 1 is refused, while one starting exactly at
// W is accepted in the next test.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedUpdate, ::testing::Values(
    BadRect{W - 3, 0, 4, 1},             // one past the right edge
    BadRect{0, H - 1, 1, 2},             // one past the bottom
    BadRect{-1, 0, 2, 2}, BadRect{0, -1, 2, 2}, BadRect{0, 0, -2, 2}, BadRect{0, 0, 2, -2},
    BadRect{W, 0, 1, 1}, BadRect{W + 1, 0, 0, 0},
    BadRect{INT_MAX - 1, 0, 4, 1},       // x + width wraps in 32 bits
    BadRect{8, 8, INT_MAX, INT_MAX},
    BadRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}));

// An empty rectangle inside the frame, up to its very edge, is an update like
// any other: decoded (nothing to write), told to the model and counted.
TEST_F(ReceiverImplTest, empty_rectangle_inside_the_frame_is_applied)
{
    QSignalSpy modified(&model, &DisplayModel::bufferModify);
    // The last two start on the edge itself: 64 + 0 is still no more than W. No pixels means no
    // bytes needed, so the empty payload isn't too short.
    const BadRect empties[] = {{0, 0, 0, 2}, {5, 5, 3, 0}, {W, H, 0, 0}, {W, 0, 0, H}};
    for (const BadRect& r : empties) {
        servant->putImageUpdate(ZyrCodec::CodecRaw, static_cast<Ice::Short>(r.x), static_cast<Ice::Short>(r.y),
                                static_cast<Ice::Short>(r.width), static_cast<Ice::Short>(r.height),
                                Imagery::Bytes(), Ice::emptyCurrent);
    }
    EXPECT_EQ(4, modified.count());
    EXPECT_TRUE(untouchedOutside(0, 0, 0, 0));
    servant->endImageUpdate(4, Ice::emptyCurrent);
    EXPECT_EQ(4, session.stats.getNumModifyUpdates());
}

TEST_F(ReceiverImplTest, dropped_rectangle_still_counts_its_bytes)
{
    put(W - 3, 0, 4, 2);
    // Columns 61 to 64 pass the right edge by one, so nothing is drawn, yet 9 + 24 = 33 bytes are
    // counted.
    EXPECT_EQ(9 + 4 * 2 * 3, session.stats.getNumFrameBufferBytesUpdated());
}

TEST_F(ReceiverImplTest, short_payload_is_refused_whole_and_logged)
{
    TestSupport::LogCapture log(2);
    Ice::ByteSeq data = rawPayload(4, 4);
    // 63 bytes hold 15 whole pixels, but none of them may be drawn: the length is checked before
    // the first row is written.
    data.pop_back();
    servant->putImageUpdate(ZyrCodec::CodecRaw, 2, 2, 4, 4, Imagery::bytesOf(data), Ice::emptyCurrent);
    servant->putImageUpdate(ZyrCodec::CodecRaw, 2, 2, 4, 4, Imagery::Bytes(), Ice::emptyCurrent);
    EXPECT_TRUE(untouchedOutside(0, 0, 0, 0));
    EXPECT_TRUE(log.contains("RawDecoder::decode: payload of 63 bytes, 64 needed for 4x4"));
    EXPECT_TRUE(log.contains("RawDecoder::decode: payload of 0 bytes"));
}

TEST_F(ReceiverImplTest, codec_switch_is_signalled_once_and_an_undecodable_update_is_dropped)
{
    struct Recorder {
        void onCodecChanged(ZyrCodec::ImageCodec const c) { codecs.push_back(c); }
        std::vector<ZyrCodec::ImageCodec> codecs;
    } recorder;
    ZyrUtils::CSlot<Recorder, ZyrCodec::ImageCodec const> slot(&recorder, &Recorder::onCodecChanged);
    // Connected before the first update, so that the switch away from the starting codec is
    // recorded too.
    ZyrUtils::Connect(servant->m_codecChangedSignal, slot);
    const std::vector<ZyrCodec::ImageCodec>& switched = recorder.codecs;
    TestSupport::LogCapture log(2);
    // The codec is switched before the rectangle is tested. The second update names the same codec
    // and so adds no signal, which leaves one in all.
    put(W, 0, 4, 4, ZyrCodec::CodecJpegLs);  // outside, and still switches
    put(0, 0, 4, 4, ZyrCodec::CodecJpegLs);  // a RAW payload is no JPEG-LS stream
    EXPECT_EQ(ZyrCodec::CodecJpegLs, servant->getCodec());
    ASSERT_EQ(1u, switched.size());
    EXPECT_EQ(ZyrCodec::CodecJpegLs, switched[0]);
    EXPECT_TRUE(untouchedOutside(0, 0, 0, 0));
    EXPECT_TRUE(log.contains("JpegLsDecoder::decode: Corrupt data stream"));
    put(0, 0, 4, 4, ZyrCodec::CodecRaw);
    // Going back to RAW is a switch as well, and the failed JPEG-LS update doesn't keep this one
    // from being drawn.
    EXPECT_EQ(2u, switched.size());
    EXPECT_EQ(0x00100000u, at(0, 0));
}

TEST_F(ReceiverImplTest, copies_move_pixels_and_copies_past_the_edges_are_dropped_but_counted)
{
    put(0, 0, 4, 4);
    // The arguments are destination, size, then source. Source and destination share columns and
    // rows 2 and 3, so the order of copying matters: going from the top down, (3, 3) would already
    // hold pixel 5 when it is read, and (5, 5) would not get pixel 15.
    servant->putCopy(2, 2, 4, 4, 0, 0, Ice::emptyCurrent);  // overlapping move
    EXPECT_EQ(0x00100000u, at(2, 2));
    EXPECT_EQ(0x0010000fu, at(5, 5));
    EXPECT_EQ(0x00100000u, at(0, 0));
    TestSupport::LogCapture log(5);
    QSignalSpy copied(&model, &DisplayModel::bufferCopy);
    // In turn: destination past the right, source past the right, destination past the bottom,
    // source past the bottom, and a size far larger than the frame.
    const Ice::Short bad[][6] = {{W - 3, 0, 4, 1, 0, 0}, {0, 0, 4, 1, W - 3, 0}, {0, H - 1, 2, 2, 0, 0},
                                 {0, 0, 2, 2, 0, H - 1}, {0, 0, 32767, 32767, 0, 0}};
    fillFrame(kBackground);
    for (const auto& c : bad)
        servant->putCopy(c[0], c[1], c[2], c[3], c[4], c[5], Ice::emptyCurrent);
    EXPECT_TRUE(untouchedOutside(0, 0, 0, 0));
    EXPECT_EQ(0, copied.count());
    EXPECT_FALSE(log.contains("ReceiverImpl")) << log.text();
    servant->endImageUpdate(1, Ice::emptyCurrent);
    // The valid copy at the start and the five dropped ones.
    EXPECT_EQ(6, session.stats.getNumCopyUpdates());
}

// Negative coordinates and sizes are not refused: the copy is cut to the
// frame buffer on both sides, and what is left moves.
TEST_F(ReceiverImplTest, copies_with_negative_coordinates_are_cut_to_the_frame)
{
    put(0, 0, 4, 4);  // pixel (px, py) holds 0x00100000 + 4 py + px
    QSignalSpy copied(&model, &DisplayModel::bufferCopy);
    // Source columns -1 to 1 go to columns 10 to 12. Column -1 doesn't exist, so column 10 keeps
    // the background and only 11 and 12 are written; the rest isn't shifted to fill the gap.
    servant->putCopy(10, 10, 3, 1, -1, 0, Ice::emptyCurrent);  // source cut at its left
    EXPECT_EQ(kBackground, at(10, 10));
    EXPECT_EQ(0x00100000u, at(11, 10));
    EXPECT_EQ(0x00100001u, at(12, 10));
    EXPECT_EQ(kBackground, at(13, 10));
    // Destination column -1 is cut together with source column 1. So (0, 0) receives source (2,
    // 1), which holds 4 * 1 + 2 = 6, and (0, 1) receives (2, 2), which holds 10.
    servant->putCopy(-1, 0, 3, 2, 1, 1, Ice::emptyCurrent);  // destination cut at its left
    EXPECT_EQ(0x00100006u, at(0, 0));
    EXPECT_EQ(0x00100007u, at(1, 0));
    EXPECT_EQ(0x0010000au, at(0, 1));
    EXPECT_EQ(0x0010000bu, at(1, 1));
    EXPECT_EQ(0x00100002u, at(2, 0));
    servant->putCopy(0, 0, -5, -5, 4, 4, Ice::emptyCurrent);  // nothing left to move
    EXPECT_EQ(0x00100006u, at(0, 0));
    // The copy with nothing left to move is signalled as well.
    EXPECT_EQ(3, copied.count());
}

TEST_F(ReceiverImplTest, a_vertical_band_is_painted_once_and_a_break_flushes_first)
{
    // The resize in SetUp marked the whole frame dirty; the test needs empty extents to see what
    // the updates alone add.
    model.resetExtents();
    QSignalSpy changed(&model, &DisplayModel::bufferChanged);
    QSignalSpy modified(&model, &DisplayModel::bufferModify);
    put(0, 0, 32, 16);
    put(0, 16, 32, 16);
    put(0, 32, 32, 16);
    EXPECT_EQ(0, changed.count());
    EXPECT_EQ(3, modified.count());
    // This rectangle starts again at the top and doesn't continue the 32-wide band, so the band is
    // painted before it is drawn. Its own area waits for endImageUpdate, the second paint.
    put(32, 0, 32, 16);
    EXPECT_EQ(1, changed.count());
    servant->endImageUpdate(4, Ice::emptyCurrent);
    EXPECT_EQ(2, changed.count());
}

TEST_F(ReceiverImplTest, copies_earlier_in_the_frame_are_painted_before_the_first_image)
{
    model.resetExtents();
    QSignalSpy changed(&model, &DisplayModel::bufferChanged);
    QSignalSpy copied(&model, &DisplayModel::bufferCopy);
    // A copy announces itself through bufferCopy and leaves the painting to whatever comes next in
    // the frame.
    servant->putCopy(0, 0, 4, 4, 8, 8, Ice::emptyCurrent);
    EXPECT_EQ(0, changed.count());
    EXPECT_EQ(1, copied.count());
    put(20, 20, 4, 4);
    EXPECT_EQ(1, changed.count());
}

TEST_F(ReceiverImplTest, empty_frame_widens_extents_to_the_origin_and_ends)
{
    model.resetExtents();
    model.updateExtents(10, 10, 5, 5);
    QSignalSpy changed(&model, &DisplayModel::bufferChanged);
    QSignalSpy ended(&model, &DisplayModel::bufferEnd);
    // Ending a frame without updates moves the dirty corner from (10, 10) to the origin, paints
    // once and still returns the credit.
    servant->endImageUpdate(0, Ice::emptyCurrent);
    EXPECT_EQ(0, model.m_extentLeft);
    EXPECT_EQ(0, model.m_extentTop);
    EXPECT_EQ(1, changed.count());
    EXPECT_EQ(1, ended.count());
    EXPECT_EQ(1, session.credits);
}

TEST_F(ReceiverImplTest, choose_codec_follows_the_senders_order)
{
    using L = ZyrCodec::CodecList;
    // CodecNc comes before CodecRaw in the decoder's own list, so the result shows that the
    // sender's first entry wins. An empty list falls back to CodecNc.
    EXPECT_EQ(ZyrCodec::CodecRaw, servant->chooseCodec(L{ZyrCodec::CodecRaw, ZyrCodec::CodecNc}));
    EXPECT_EQ(ZyrCodec::CodecNc, servant->chooseCodec(L{}));
    EXPECT_EQ(ZyrCodec::CodecOstrel2, servant->chooseCodec(L{ZyrCodec::CodecOstrel2}));
}

TEST_F(ReceiverImplTest, resolution_change_resizes_under_the_monitor_and_refuses_absurd_sizes)
{
    QSignalSpy resized(&model, &DisplayModel::signalResolutionModified);
    Sender::IDisplayPropertiesPtr props = new Sender::IDisplayProperties;
    props->width = 128;
    props->height = 96;
    servant->changeDisplayResolution(props, Ice::emptyCurrent);
    EXPECT_EQ(128, model.getDisplayWidth());
    // This ends exactly at 128 x 96 and would lie outside the former 64 x 48 frame, where it would
    // be dropped.
    put(124, 92, 4, 4);  // tested against the new size
    ASSERT_NE(nullptr, model.m_frameBuffer);
    EXPECT_EQ(128, model.m_frameBuffer->getWidth());
    EXPECT_EQ(96, model.m_frameBuffer->getHeight());
    // Reads the last pixel, (127, 95), by hand because at() assumes rows of W pixels.
    EXPECT_EQ(0x00100000u + 15u, [&] {
        std::uint32_t v;
        std::memcpy(&v, model.m_frameBuffer->getBitmapBits()->getBits() + (95 * 128 + 127) * 4, 4);
        return v;
    }());
    TestSupport::LogCapture log(2);
    props->width = 100000;
    props->height = 100000;
    servant->changeDisplayResolution(props, Ice::emptyCurrent);
    EXPECT_EQ(128, model.getDisplayWidth());
    EXPECT_TRUE(log.contains("DisplayModel::setResolution refused 100000x100000"));
    // One signal for the change and one for the refusal, which leaves the size at 128 x 96.
    EXPECT_EQ(2, resized.count());
    EXPECT_THROW(servant->changeDisplayResolution(nullptr, Ice::emptyCurrent), IceUtil::NullHandleException);
}

// A resolution whose frame buffer could not be made: updates and copies are
// dropped (and counted) until a later change brings a frame buffer.
TEST_F(ReceiverImplTest, without_a_frame_buffer_updates_and_copies_are_dropped)
{
    Sender::IDisplayPropertiesPtr props = new Sender::IDisplayProperties;
    props->width = 32;
    props->height = 32;
    TestSupport::LogCapture log(2);
    const std::string why = TestSupport::runUnderSharedMemoryLimit(
        1024, [&] { servant->changeDisplayResolution(props, Ice::emptyCurrent); });
    if (!why.empty())
        GTEST_SKIP() << why;
    ASSERT_EQ(nullptr, model.m_frameBuffer);
    EXPECT_TRUE(log.contains("X11ReceiverBitmapFactory::createBitmap Failed to create bitmap: "
                             "allocateAndAttachShm: shmget failed: 22"));
    QSignalSpy modified(&model, &DisplayModel::bufferModify);
    QSignalSpy copied(&model, &DisplayModel::bufferCopy);
    // The rectangle and the copy lie well inside 32 x 32, so the absent buffer is the reason they
    // are dropped.
    put(0, 0, 4, 4);
    servant->putCopy(0, 0, 4, 4, 8, 8, Ice::emptyCurrent);
    servant->endImageUpdate(1, Ice::emptyCurrent);
    EXPECT_EQ(0, modified.count());
    EXPECT_EQ(0, copied.count());
    EXPECT_EQ(1, session.stats.getNumModifyUpdates());
    EXPECT_EQ(1, session.stats.getNumCopyUpdates());
    // The size has to differ, because asking for the same one makes no buffer. At 16 x 32 the 2048
    // bytes would still exceed 1024, but the limit no longer applies.
    props->width = 16;
    servant->changeDisplayResolution(props, Ice::emptyCurrent);
    put(0, 0, 4, 4);
    EXPECT_EQ(1, modified.count());
}

TEST_F(ReceiverImplTest, control_calls_reach_the_session_and_the_model)
{
    Cursors::ICursorShapeData flat = Cursors::ICursorShapeData();
    flat.width = 0;
    flat.height = 32;
    // The bytes the process received meanwhile go to the session's total.
    Utilities::VRXIceStats::takeBytesReceived();
    // The count belongs to the whole process; the take above empties it, so what earlier tests
    // left behind can't add to these 100 bytes.
    Utilities::VRXIceStats::bytesReceived("tcp", 100);
    // A shape of width 0 has to be accepted without harm, and this call is the one that hands the
    // received bytes to the session.
    servant->setCursorShape(flat, Ice::emptyCurrent);
    EXPECT_EQ(session.stats.getBandwidthReceived(), 100u);
    servant->setCursorPosition(7, 9, Ice::emptyCurrent);
    EXPECT_EQ(7, model.m_cursorX);
    servant->sync(Ice::emptyCurrent);
    servant->lensEnableEvent(Ice::emptyCurrent);
    servant->lensViewportEvent(Sender::IIceLensViewport(2), Ice::emptyCurrent);
    servant->lensDisableEvent(Ice::emptyCurrent);
    servant->reconnect("info", Ice::emptyCurrent);
    servant->disconnect(Ice::emptyCurrent);
    // The session records calls in order, so this also checks that none is missing, repeated or
    // passed on for the cursor calls.
    EXPECT_EQ((std::vector<std::string>{"sync", "enableLens", "setLensViewport 2", "disableLens",
                                        "reconnect info", "disconnect"}),
              session.calls);
    std::string host;
    servant->getHostName(host, Ice::emptyCurrent);
    EXPECT_FALSE(host.empty());
    // There is no result to check; the call just has to return without an exception.
    servant->isPutImageUpdateSupported(Ice::emptyCurrent);
}

} // namespace
