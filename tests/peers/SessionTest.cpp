// The sender's main, display, codec and lens interfaces and its pushes to the
// receiver, over a connection logged in anonymously with plain Ice proxies.

#include "RecordingReceiver.h"

#include "FrameSource.h"
#include "JpegLsDecoder.h"
#include "TestCursor.h"
#include "TestPattern.h"
#include "TestSender.h"

#include <ISenderIntf.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using PeerTest::ReceiverClient;
using TestPeer::SenderScript;
using TestPeer::TestSender;

// What a width x height frame buffer holds after the receiver's own JPEG-LS
// decoder took `updates` (recorded or made here); guard bytes where no band fell
// or a band did not decode.
template <typename Update>
Ice::ByteSeq decodeJpegLsFrame(const std::vector<Update>& updates, int width, int height)
{
    // The casts come first so the product is worked out in size_t, not int. A 100 x 150 frame
    // takes 60,000 bytes, four to a pixel.
    Ice::ByteSeq pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u, 0xA5);
    auto frame = std::make_shared<Imagery::Image>();
    // The image only points into pixels, so the vector must keep its size and storage until the
    // last band is decoded.
    frame->bytes = pixels.data();
    frame->length = pixels.size();
    frame->width = width;
    frame->height = height;
    frame->size = static_cast<int>(pixels.size());
    // The stride counts pixels while length and size count bytes: 100 against 60,000 for a 100 x
    // 150 frame.
    frame->stride = width;
    ZyrCodec::JpegLsDecoder decoder;
    for (const Update& update : updates) {
        // A wrong codec is noted but decoding goes on, since an ASSERT cannot be used in a
        // function that returns a value. The casts let one template take both the recorded
        // updates, whose codec is an int, and the sender's own, whose codec is an enum.
        EXPECT_EQ(static_cast<int>(ZyrCodec::CodecJpegLs), static_cast<int>(update.codec)) << "band at " << update.y;
        auto in = std::make_shared<Imagery::Image>();
        // The image type wants a writable pointer, but the update is const, so the decoder may
        // only read from here.
        in->bytes = const_cast<unsigned char*>(update.data.data());
        in->length = update.data.size();
        in->x = update.x;
        in->y = update.y;
        in->width = update.width;
        in->height = update.height;
        // The size is that of the decoded band, the length above that of the compressed data. A
        // band of 100 x 64 has a size of 25,600 whatever its length.
        in->size = update.width * update.height * 4;
        in->stride = width;
        decoder.decode(in, frame);
    }
    return pixels;
}

// The RAW frame as the sender sends it, its bands joined.
Ice::ByteSeq rawPatternFrame(const std::string& pattern, int width, int height, int frame)
{
    // Joining the bands end to end gives a whole frame only because they run from top to bottom at
    // full width. The result can then be compared byte for byte with decodeJpegLsFrame's buffer.
    Ice::ByteSeq pixels;
    for (const TestPeer::ImageUpdate& band : TestPeer::FrameSource::patternFrame(pattern, width, height, frame))
        pixels.insert(pixels.end(), band.data.begin(), band.data.end());
    return pixels;
}

// A sender and one receiver connection, logged in and registered.
class Connected : public ::testing::Test
{
protected:
    // Brings up both ends in the order the logon needs: the sender runs, the client opens a
    // context, that context is authenticated, and authorize fills main.
    void connect(const TestPeer::SenderOptions& options = TestPeer::SenderOptions(),
                 SenderScript script = SenderScript())
    {
        // The script is taken by value and its size overwritten, so each connected test starts at
        // 100 x 150 whatever it passed in. The tests count on this, for example for bands of 64,
        // 64 and 22 rows.
        script.width = 100;
        script.height = 150;
        sender.reset(new TestSender(options, script));
        sender->start();
        client.reset(new ReceiverClient(sender->securityProxyString()));
        ASSERT_EQ(SecurityNS::Success, client->open());
        ASSERT_EQ(SecurityNS::Success, client->security()->authenticateAnonymous(client->contextId()));
        ASSERT_EQ(SecurityNS::Success, client->authorize(main));
        // Pushes throw while the sender has no receiver, so a test may push only after this wait.
        ASSERT_TRUE(sender->receiver().waitForReceiver());
    }

    // Frames answer requests as fast as they come; the receiver chose JPEG-LS.
    void connectChoosingJpegLs()
    {
        TestPeer::SenderOptions options;
        options.answerRequests = true;
        options.fps = 0;
        SenderScript script;
        script.codecs = {ZyrCodec::CodecJpegLs, ZyrCodec::CodecRaw};
        connect(options, script);
        // This call is two-way, unlike the one-way choice a receiver sends, so the codec is
        // settled before a test asks for its first frame.
        main->getCodecIntf()->setCodec(ZyrCodec::CodecJpegLs);
    }

    void TearDown() override
    {
        // The client goes first, so its connection ends while the sender still runs. The sender is
        // null if a test never called connect, hence the check.
        client.reset();
        if (sender)
            sender->stop();
    }

    std::unique_ptr<TestSender> sender;
    std::unique_ptr<ReceiverClient> client;
    // Null until connect has authorised. Tests reach the display, codec and lens interfaces
    // through it.
    Sender::ISenderIntfPrx main;
};

TEST_F(Connected, main_interface_hands_out_typed_interfaces_and_keeps_the_sync_timeout)
{
    SenderScript script;
    // A starting value unlike the later 30000, so reading it back shows that the script reached
    // the interface before the setter replaces it.
    script.syncTimeoutMs = 1500;
    connect(TestPeer::SenderOptions(), script);
    // checkedCast asks the remote object for its type and gives a null proxy if it does not match.
    // Each of these lines therefore also shows that the proxy handed out can be called.
    EXPECT_TRUE(Sender::ISenderDisplayIntfPrx::checkedCast(main->getDisplayIntf()));
    EXPECT_TRUE(ZyrCodec::ICodecIntfPrx::checkedCast(main->getCodecIntf()));
    EXPECT_TRUE(Sender::IIceSenderLensPrx::checkedCast(main->getLens()));
    EXPECT_TRUE(ZyrCore::SenderSessionIceIntfPrx::checkedCast(main->getSenderDeviceFactory()));
    EXPECT_EQ(1500, main->getSyncTimeout());
    main->setSyncTimeout(30000);
    main->sync();
    EXPECT_EQ(30000, sender->settings().syncTimeoutMs);
    // The count is exact: the one sync call above must be logged once, neither lost nor doubled.
    EXPECT_EQ(1u, sender->log().count("Sender.sync"));
}

TEST_F(Connected, codec_list_choice_quality_and_boost)
{
    SenderScript script;
    script.codecs = {ZyrCodec::CodecJpegLs, ZyrCodec::CodecNc};
    connect(TestPeer::SenderOptions(), script);
    const auto codec = main->getCodecIntf();
    // The comparison covers order as well as content, so the list must arrive just as the script
    // gave it.
    EXPECT_EQ(script.codecs, codec->getSupportedCodecs());
    // Receivers send the choice one way; the sender's dispatch threads may take
    // it after a later two-way call, so wait for it to arrive.
    ZyrCodec::ICodecIntfPrx::uncheckedCast(codec->ice_oneway())->setCodec(ZyrCodec::CodecJpegLs);
    codec->setQualityFactor(80);
    codec->setQualityBoost(true);
    // Polls up to 250 times with 20 ms between, about five seconds, and stops as soon as the
    // choice shows. If it never arrives, the check below fails instead of the test hanging.
    for (int i = 0; i < 250 && codec->getCodec() != ZyrCodec::CodecJpegLs; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ZyrCodec::CodecJpegLs, codec->getCodec());
    EXPECT_EQ(80, codec->getQualityFactor());
    // The boost is checked in the sender's settings, the quality factor through the interface's
    // own getter.
    EXPECT_TRUE(sender->settings().qualityBoost);
}

TEST_F(Connected, display_size_follows_accepted_requests_and_is_pushed)
{
    connect();
    const auto display = main->getDisplayIntf();
    EXPECT_EQ(100, display->getDisplayProperties()->width);
    display->setDisplayProperties(new Sender::IDisplayProperties(1280, 1024));
    EXPECT_EQ(1280, sender->displayWidth());
    // The sender's new size and the push to the receiver are two separate results. The push
    // arrives on the servant's dispatch threads, so it is waited for and not read at once.
    EXPECT_TRUE(client->servant().waitForEvent("changeDisplayResolution 1280x1024"));

    // Two displays side by side: the right one starts at x 800, where the left one ends. Together
    // they span 800 + 1024 = 1824 pixels across, and the height is the larger of 600 and 768.
    ZyrDisplay::DisplayProperties left{0, 0, 800, 600, ZyrDisplay::Rotate0, ZyrDisplay::Mode0, 0, 0, true};
    ZyrDisplay::DisplayProperties right{800, 0, 1024, 768, ZyrDisplay::Rotate0, ZyrDisplay::Mode0, 0, 0, true};
    display->setDisplays({left, right});
    EXPECT_EQ(1824, sender->displayWidth());
    EXPECT_EQ(768, sender->displayHeight());
    ZyrDisplay::Displays back;
    display->getDisplays(back);
    EXPECT_EQ(2u, back.size());
    // A zero width is enough for a refusal, even with a usable height of 600.
    EXPECT_THROW(display->setDisplayProperties(new Sender::IDisplayProperties(0, 600)),
                 Sender::DisplayResolutionNotSupportedException);

    display->setExperienceMode(Sender::AdjustImageQuality);
    display->setMinimumImageQuality(20);
    display->setMinimumUpdateRate(30);
    EXPECT_EQ(Sender::AdjustImageQuality, sender->settings().experienceMode);
    EXPECT_EQ(20, sender->settings().minimumImageQuality);
    EXPECT_EQ(30, sender->settings().minimumUpdateRate);
    EXPECT_TRUE(display->isImagePrefetchEnabled());
}

TEST_F(Connected, scripted_resolution_refusals_raise_their_exceptions)
{
    connect();
    const auto display = main->getDisplayIntf();
    // The same request is sent for each refusal, so that only the script decides which exception
    // comes back.
    const auto request = [&] { display->setDisplayProperties(new Sender::IDisplayProperties(640, 480)); };
    // The script is changed on the running sender, so one connection can serve all the refusals in
    // turn.
    sender->updateScript([](SenderScript& s) { s.resolutionRefusal = TestPeer::ResolutionRefusal::NotSupported; });
    EXPECT_THROW(request(), Sender::DisplayResolutionNotSupportedException);
    sender->updateScript([](SenderScript& s) { s.resolutionRefusal = TestPeer::ResolutionRefusal::NotAuthorized; });
    EXPECT_THROW(request(), Sender::DisplayResolutionNotAuthorizedException);
    // The refusal holds for setDisplays as well, here with an empty list.
    EXPECT_THROW(display->setDisplays({}), Sender::DisplayResolutionNotAuthorizedException);
    sender->updateScript([](SenderScript& s) { s.resolutionRefusal = TestPeer::ResolutionRefusal::Other; });
    // EXPECT_THROW with the base type would also accept the two derived exceptions. The handlers
    // name those first, so only a plain DisplayException reaches the last, empty one.
    try {
        request();
        ADD_FAILURE() << "no exception";
    } catch (const Sender::DisplayResolutionNotSupportedException&) {
        ADD_FAILURE() << "a derived exception";
    } catch (const Sender::DisplayResolutionNotAuthorizedException&) {
        ADD_FAILURE() << "a derived exception";
    } catch (const Sender::DisplayException&) {
    }
    // Four requests were refused above, and none may have changed the width connect set.
    EXPECT_EQ(100, sender->displayWidth());
}

TEST_F(Connected, lens_answers_the_script)
{
    SenderScript script;
    script.lensEnabled = true;
    // Two rectangles with eight different numbers, so that a swapped field or a changed order
    // would show in the comparison.
    script.lensViewport = {{10, 20, 30, 40}, {50, 60, 70, 80}};
    connect(TestPeer::SenderOptions(), script);
    const auto lens = main->getLens();
    EXPECT_TRUE(lens->isLensEnabled());
    EXPECT_EQ(script.lensViewport, lens->getLensViewport());
}

TEST_F(Connected, image_update_requests_are_answered_one_frame_each)
{
    TestPeer::SenderOptions options;
    options.answerRequests = true;
    options.fps = 0; // as fast as requested
    connect(options);
    // Over a one-way proxy the three requests go out without waiting for replies, so they can pile
    // up at the sender. Each must still get its own frame.
    const auto display = Sender::ISenderDisplayIntfPrx::uncheckedCast(main->getDisplayIntf()->ice_oneway());
    display->requestImageUpdate(true);
    display->requestImageUpdate(false);
    display->requestImageUpdate(false);
    ASSERT_TRUE(client->servant().waitForFrames(3));
    // waitForFrames returns once three frames are in. The pause gives a fourth, unasked frame time
    // to arrive and spoil the count below.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto frames = client->servant().frames();
    EXPECT_EQ(3u, frames.size());
    // The pattern moves: consecutive frames differ.
    EXPECT_NE(frames[0].updates.at(0).data, frames[1].updates.at(0).data);
}

TEST_F(Connected, payload_codec_frames_carry_the_payload_the_receiver_chose)
{
    connectChoosingJpegLs();
    // The bytes stand for encoded data but are never decoded here. The test only asks that they
    // arrive unchanged.
    const Ice::ByteSeq payload{42, 0, 0, 0, 3, 0, 0, 0, 0xFF, 0xD8, 0xFF};
    // The payload is set before the request, as the frame would otherwise be made from the
    // pattern.
    sender->frames().setPayload(ZyrCodec::CodecJpegLs, payload);
    main->getDisplayIntf()->requestImageUpdate(true);
    ASSERT_TRUE(client->servant().waitForFrames(1));
    const auto frame = client->servant().frames().at(0);
    // A payload travels as one update over the full 150 rows, where a pattern frame of this size
    // has three bands. The ASSERT also guards the indexing below.
    ASSERT_EQ(1u, frame.updates.size());
    EXPECT_EQ(ZyrCodec::CodecJpegLs, frame.updates[0].codec);
    EXPECT_EQ(payload, frame.updates[0].data);
    EXPECT_EQ(150, frame.updates[0].height);
}

TEST_F(Connected, jpegls_frames_without_a_payload_decode_to_the_raw_pattern)
{
    connectChoosingJpegLs();
    const auto display = main->getDisplayIntf();
    const std::vector<std::string>& patterns = TestPeer::TestPattern::names();
    // The index serves as pattern number and as frame number. The source counts on when its
    // pattern changes, so pattern i is drawn at frame i and recorded as frame i.
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        sender->frames().setPattern(patterns[i]);
        display->requestImageUpdate(i == 0);
        // Waiting here also keeps the next setPattern from running before this pattern's frame has
        // been made and sent.
        ASSERT_TRUE(client->servant().waitForFrames(i + 1)) << patterns[i];
        const PeerTest::RecordedFrame frame = client->servant().frames().at(i);
        EXPECT_EQ(3u, frame.updates.size()) << patterns[i]; // 64 + 64 + 22 rows, as in RAW
        EXPECT_TRUE(rawPatternFrame(patterns[i], 100, 150, static_cast<int>(i)) ==
                    decodeJpegLsFrame(frame.updates, 100, 150))
            << patterns[i];
    }
}

TEST_F(Connected, structure_and_copy_updates_keep_their_order)
{
    connect();
    TestPeer::ImageUpdate image;
    // This flag makes the sender use putImage, which takes the image as a structure, in place of
    // putImageUpdate.
    image.asStructure = true;
    image.x = 4;
    image.y = 5;
    image.width = 2;
    image.height = 1;
    // Two pixels at four bytes each, so eight bytes, taken from the pattern at the same place the
    // update names.
    image.data = TestPeer::TestPattern::raw("checker", 4, 5, 2, 1, 0);
    TestPeer::ImageUpdate copy;
    copy.kind = TestPeer::ImageUpdate::Copy;
    copy.x = 10;
    copy.y = 11;
    copy.width = 20;
    copy.height = 21;
    copy.srcX = 1;
    copy.srcY = 2;
    sender->receiver().pushFrame({image, copy});
    // An empty frame still has a begin and an end, so the receiver records it with a count of 0. A
    // frame whose end never came would keep the -1 it starts with.
    sender->receiver().pushFrame({});
    ASSERT_TRUE(client->servant().waitForFrames(2));
    const auto frames = client->servant().frames();
    ASSERT_EQ(2u, frames[0].updates.size());
    EXPECT_EQ("putImage", frames[0].updates[0].operation);
    EXPECT_EQ(image.data, frames[0].updates[0].data);
    EXPECT_EQ("putCopy", frames[0].updates[1].operation);
    EXPECT_EQ(1, frames[0].updates[1].srcX);
    // The count given at the end of the frame covers images and copies alike.
    EXPECT_EQ(2, frames[0].updateCount);
    EXPECT_EQ(0, frames[1].updateCount);
}

TEST_F(Connected, every_push_reaches_the_receiver)
{
    TestPeer::SenderOptions options;
    // With a pulse every 20 ms, sync calls may fall between any two pushes below.
    options.syncPulseMs = 20;
    connect(options);
    TestPeer::ReceiverLink& link = sender->receiver();
    Cursors::ICursorShapeData shape{};
    shape.width = 16;
    shape.height = 16;
    link.pushCursorShape(shape);
    link.pushCursorPosition(3, 4);
    sender->changeResolution(640, 480);
    link.pushFloorOwner(true);
    link.pushLensEnable();
    link.pushLensViewport({{0, 0, 10, 10}});
    link.pushLensDisable();
    link.probePutImageUpdate();
    EXPECT_EQ("recording-receiver", link.askHostName());
    link.pushReconnect("resume-7");
    link.pushDisconnect();
    const std::vector<std::string> expected{"setCursorShape 16x16", "setCursorPosition 3,4",
                                            "changeDisplayResolution 640x480", "setFloorOwner true",
                                            "lensEnableEvent", "lensViewportEvent 1", "lensDisableEvent",
                                            "isPutImageUpdateSupported", "getHostName", "reconnect resume-7",
                                            "disconnect"};
    std::vector<std::string> events;
    // Sync events are dropped because their number and place depend on timing. What is left must
    // match the pushes exactly and in order.
    for (const std::string& event : client->servant().events())
        if (event != "sync")
            events.push_back(event);
    EXPECT_EQ(expected, events);
    // The pulse, filtered out above, is checked by itself, with time to arrive if none has come
    // yet.
    EXPECT_TRUE(client->servant().waitForEvent("sync"));
    EXPECT_EQ(640, sender->displayWidth());
}

TEST_F(Connected, animated_cursor_shows_the_arrow_once_and_moves_it_with_each_frame)
{
    TestPeer::SenderOptions options;
    options.answerRequests = true;
    options.fps = 0;
    options.animateCursor = true;
    connect(options);
    const auto display = main->getDisplayIntf();
    display->requestImageUpdate(true);
    display->requestImageUpdate(false);
    ASSERT_TRUE(client->servant().waitForFrames(2));
    std::vector<std::string> cursor;
    // Cursor pushes may trail the frames, so the events are read again up to 100 times, 10 ms
    // apart. Three are expected: shape and position with the first frame, position alone with the
    // second.
    for (int i = 0; i < 100 && cursor.size() < 3; ++i) {
        // Each round reads the full record afresh, so what the last round gathered must go or
        // events would be counted twice.
        cursor.clear();
        // Compares the nine letters of "setCursor", then keeps the text before the first space.
        // "setCursorPosition 3,4" becomes "setCursorPosition", as the coordinates do not matter
        // here.
        for (const std::string& event : client->servant().events())
            if (event.compare(0, 9, "setCursor") == 0)
                cursor.push_back(event.substr(0, event.find(' ')));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ((std::vector<std::string>{"setCursorShape", "setCursorPosition", "setCursorPosition"}), cursor);
}

TEST(TestCursors, arrow_is_a_padded_lsb_first_x11_bitmap_pair_and_its_path_stays_inside)
{
    const Cursors::ICursorShapeData arrow = TestPeer::TestCursor::arrow();
    EXPECT_EQ(Cursors::X11Sender, arrow.senderType);
    EXPECT_TRUE(arrow.lsbFirst);
    // Each row is padded to four bytes, so row r starts at byte r * 4, and row 11 at byte 44.
    ASSERT_EQ(16u * 4u, arrow.xorMask.data.size()); // 16 rows of 32 bits
    ASSERT_EQ(16u * 4u, arrow.andMask.data.size());
    // With the lowest bit first, bit 0 is the leftmost pixel, so 0x01 is a single pixel at the
    // left edge.
    EXPECT_EQ(0x01, arrow.xorMask.data[0]);                 // row 0: the tip
    // Eight bits here and four in the next byte make the twelve pixels. 0x0F, not 0xF0, again
    // follows from the lowest bit coming first.
    EXPECT_EQ(0xFF, arrow.xorMask.data[11 * 4]);            // row 11: twelve pixels
    EXPECT_EQ(0x0F, arrow.xorMask.data[11 * 4 + 1]);
    EXPECT_EQ(0x00, arrow.xorMask.data[12 * 4]);            // below the arrow
    EXPECT_EQ(0x00, arrow.andMask.data[11 * 4]);            // outline row: background
    for (int frame = 0; frame < 240; frame += 7) {
        // Starting at -1 makes the check fail if position leaves either value unset.
        short x = -1, y = -1;
        TestPeer::TestCursor::position(frame, 100, 50, x, y);
        EXPECT_TRUE(x >= 0 && x < 100 && y >= 0 && y < 50) << frame;
    }
}

TEST(SenderWithoutReceiver, pushes_fail_clearly)
{
    // The sender runs but no receiver has logged in, so both a pattern frame and a single call
    // must throw instead of being dropped.
    TestSender sender;
    sender.start();
    EXPECT_THROW(sender.pushPatternFrame(), std::runtime_error);
    EXPECT_THROW(sender.receiver().pushDisconnect(), std::runtime_error);
}

TEST(TestPatterns, wide_frames_come_in_bands_under_the_receivers_message_limit)
{
    // A row of 8192 pixels takes 32,768 bytes, so 32 rows make 1,048,576 bytes. Bands of 64 rows,
    // as narrower frames have, would be twice that.
    const auto bands = TestPeer::FrameSource::patternFrame("solid", 8192, 100, 0);
    ASSERT_EQ(4u, bands.size()); // 32 + 32 + 32 + 4 rows
    int rows = 0;
    for (const TestPeer::ImageUpdate& band : bands) {
        EXPECT_LE(band.data.size(), TestPeer::FrameSource::kMaxBandBytes);
        EXPECT_EQ(static_cast<std::size_t>(band.width) * band.height * 4u, band.data.size());
        rows += band.height;
    }
    EXPECT_EQ(100, rows);
    // A frame without pixels gives no bands at all, not a list of empty ones.
    EXPECT_TRUE(TestPeer::FrameSource::patternFrame("solid", 0, 100, 0).empty());
}

TEST(TestPatterns, jpegls_bands_keep_to_the_size_limit_and_decode_to_the_raw_frame)
{
    // One frame to encode: its pattern and size, the most bytes a band may have, and how many
    // bands should come out.
    struct Case
    {
        const char* pattern;
        int width, height;
        std::size_t limit;
        std::size_t bands; // 0: more than the RAW frame has
    };
    const std::size_t rawLimit = TestPeer::FrameSource::kMaxBandBytes;
    const Case cases[] = {
        {"gradient", 200, 100, rawLimit, 2}, // the RAW bands: 64 + 36 rows
        {"checker", 8192, 40, rawLimit, 2},  // 32 + 8 rows
        {"gradient", 200, 100, 2000, 0},     // halves until each fits
        {"bars", 37, 9, 1, 9},               // nothing fits: one row a band
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.pattern) + " " + std::to_string(c.width) + "x" +
                                 std::to_string(c.height) + " limit " + std::to_string(c.limit);
        // Frame number 3 is used for the encoded bands and for the raw frame alike, as the
        // patterns move and other numbers would not match.
        const auto bands = TestPeer::FrameSource::jpegLsPatternFrame(c.pattern, c.width, c.height, 3, c.limit);
        if (c.bands)
            EXPECT_EQ(c.bands, bands.size()) << name;
        else
            EXPECT_GT(bands.size(), TestPeer::FrameSource::patternFrame(c.pattern, c.width, c.height, 3).size()) << name;
        int row = 0;
        for (const TestPeer::ImageUpdate& band : bands) {
            // Each band must start where the one before ended, so there is neither a gap nor an
            // overlap. Bands of 64 and 36 rows start at 0 and 64.
            EXPECT_EQ(row, band.y) << name;
            // A single row cannot be split further, so only a band of one row may be over the
            // limit. With a limit of 1, each of the nine rows is such a band.
            EXPECT_TRUE(band.data.size() <= c.limit || band.height == 1) << name << " band at " << band.y;
            row += band.height;
        }
        EXPECT_EQ(c.height, row) << name;
        // Comparing inside EXPECT_TRUE keeps the pixel data out of a failure's message, which then
        // shows just the case.
        EXPECT_TRUE(rawPatternFrame(c.pattern, c.width, c.height, 3) == decodeJpegLsFrame(bands, c.width, c.height))
            << name;
    }
}

TEST(TestPatterns, frames_are_made_once_each_in_the_patterns_order)
{
    TestPeer::FrameSource source;
    source.setPattern("checker");
    for (int number = 0; number < 3; ++number) {
        const TestPeer::ImageFrame frame = source.nextFrame(ZyrCodec::CodecRaw, 40, 70);
        // 70 rows give bands of 64 and 6, so at(1) below is the short last band.
        ASSERT_EQ(2u, frame->size()) << number;
        EXPECT_TRUE(frame->at(1).data == TestPeer::FrameSource::patternFrame("checker", 40, 70, number).at(1).data)
            << number;
    }
    // The frame made ahead for the old pattern is not the one handed out.
    source.setPattern("solid");
    // The number goes on from the three frames above: the new pattern starts at frame 3, not at 0.
    EXPECT_TRUE(source.nextFrame(ZyrCodec::CodecRaw, 40, 70)->at(0).data ==
                TestPeer::FrameSource::patternFrame("solid", 40, 70, 3).at(0).data);

    // A still source and a payload hand out the frame they made, until it changes.
    source.setStill(true);
    const TestPeer::ImageFrame still = source.nextFrame(ZyrCodec::CodecRaw, 40, 70);
    // This compares the handles, not the pixels: the second call must return the same object. One
    // more row, as in the next line, needs a new one.
    EXPECT_EQ(still, source.nextFrame(ZyrCodec::CodecRaw, 40, 70));
    EXPECT_NE(still, source.nextFrame(ZyrCodec::CodecRaw, 40, 71));
    source.setPayload(ZyrCodec::CodecJpegLs, Ice::ByteSeq{1, 2, 3});
    const TestPeer::ImageFrame payload = source.nextFrame(ZyrCodec::CodecJpegLs, 40, 70);
    EXPECT_EQ(payload, source.nextFrame(ZyrCodec::CodecJpegLs, 40, 70));
    // A new payload must replace the frame kept for the old one, or the source would go on handing
    // out 1, 2, 3.
    source.setPayload(ZyrCodec::CodecJpegLs, Ice::ByteSeq{4});
    EXPECT_EQ(Ice::ByteSeq{4}, source.nextFrame(ZyrCodec::CodecJpegLs, 40, 70)->at(0).data);
}

// Once a moving source's loop is made, a frame costs nothing to make: the
// loop's frames come round again, the very same objects.
TEST(TestPatterns, a_moving_source_shows_a_loop_of_frames_made_once)
{
    TestPeer::FrameSource source;
    source.setPattern("bars");
    source.prepare(ZyrCodec::CodecRaw, 40, 70); // made ahead, handed out first
    // Preparing a frame does not count as showing it, so the number stays at 0 until nextFrame is
    // called.
    EXPECT_EQ(0, source.frameNumber());
    const int loop = TestPeer::FrameSource::loopLength(40, 70);
    std::vector<TestPeer::ImageFrame> first;
    for (int number = 0; number < loop; ++number)
        first.push_back(source.nextFrame(ZyrCodec::CodecRaw, 40, 70));
    EXPECT_TRUE(first.front()->at(0).data ==
                TestPeer::FrameSource::patternFrame("bars", 40, 70, 0).at(0).data);
    // The last frame of the first round must be drawn for number loop - 1, which shows that the
    // loop advanced by one at each call.
    EXPECT_TRUE(first.back()->at(0).data ==
                TestPeer::FrameSource::patternFrame("bars", 40, 70, loop - 1).at(0).data);
    for (int number = 0; number < loop; ++number)
        EXPECT_EQ(first[static_cast<std::size_t>(number)],
                  source.nextFrame(ZyrCodec::CodecRaw, 40, 70))
            << number;
    // The number counts frames handed out and does not start over with the loop: two rounds give
    // twice its length.
    EXPECT_EQ(2 * loop, source.frameNumber());

    // The loop is as long as its bytes allow, two frames at the least.
    struct Case
    {
        // At four bytes a pixel, a 1920 x 1080 frame takes 8,294,400 bytes and an 8192 x 8192
        // frame 268,435,456. The larger the frame, the shorter the loop, down to two.
        int width, height, frames;
    } cases[] = {{40, 70, TestPeer::FrameSource::kLoopFrames}, {1920, 1080, 16}, {8192, 8192, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(c.frames, TestPeer::FrameSource::loopLength(c.width, c.height))
            << c.width << "x" << c.height;
}

TEST(TestPatterns, raw_rectangles_hold_the_patterns_pixels)
{
    // Off the origin, across stripes of the checkerboard, at a moving frame.
    const int x = 5, y = 20, width = 70, height = 50, frame = 3;
    for (const std::string& name : TestPeer::TestPattern::names()) {
        const Ice::ByteSeq bytes = TestPeer::TestPattern::raw(name, x, y, width, height, frame);
        ASSERT_EQ(static_cast<std::size_t>(width * height * 4), bytes.size()) << name;
        // Wrong pixels are counted and reported once for each pattern, where a check on each pixel
        // could print 3,500 failures.
        long wrong = 0;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                // Rows lie without padding at four bytes a pixel: row 1, column 2 starts at 4 *
                // (70 + 2) = 288.
                const Ice::Byte* at = bytes.data() + 4 * (row * width + column);
                const std::uint32_t value = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                                            static_cast<std::uint32_t>(at[2]) << 16;
                // pixel takes positions in the whole frame, so the rectangle's origin is added:
                // its first pixel is the pattern's at 5, 20. The fourth byte holds no colour and
                // must be 0.
                if (value != TestPeer::TestPattern::pixel(name, x + column, y + row, frame) || at[3] != 0)
                    ++wrong;
            }
        EXPECT_EQ(0, wrong) << name;
    }
}

TEST(TestPatterns, differ_by_name_and_frame_and_refuse_unknown_names)
{
    for (const std::string& name : TestPeer::TestPattern::names()) {
        const Ice::ByteSeq first = TestPeer::TestPattern::raw(name, 0, 0, 64, 64, 0);
        EXPECT_EQ(64u * 64u * 4u, first.size()) << name;
        // Frames 0 and 1 must differ in every pattern, as tests that compare consecutive frames
        // depend on the movement.
        EXPECT_NE(first, TestPeer::TestPattern::raw(name, 0, 0, 64, 64, 1)) << name;
    }
    EXPECT_TRUE(TestPeer::TestPattern::raw("bars", 0, 0, 0, 5, 0).empty());
    TestPeer::FrameSource source;
    // An unknown name is refused when it is set, not later when a frame is made.
    EXPECT_THROW(source.setPattern("plaid"), std::invalid_argument);
    EXPECT_THROW(TestPeer::FrameSource::readPayloadFile("/nonexistent/payload"), std::runtime_error);
}

} // namespace
