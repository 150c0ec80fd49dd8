// The servant and the carried structures over real Ice on loopback, with the
// wire encoding the senders speak (1.0).

#include "DisplayModel.h"
#include "MemoryBitmapFactory.h"
#include "ReceiverImpl.h"
#include "RecordingImageSession.h"

#include <Ice/Ice.h>
#include <ZyrDisplay.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

Ice::CommunicatorPtr makeCommunicator()
{
    Ice::InitializationData init;
    init.properties = Ice::createProperties();
    init.properties->setProperty("Ice.Default.EncodingVersion", "1.0");
    init.properties->setProperty("Ice.Warn.Connections", "0");
    return Ice::initialize(init);
}

// A servant behind a loopback adapter and a proxy to it.
class ReceiverImplIceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.setResolution(32, 16);
        communicator = makeCommunicator();
        adapter = communicator->createObjectAdapterWithEndpoints("Receiver", "tcp -h 127.0.0.1 -p 0");
        servant = new Receiver::ReceiverImpl(session, model);
        receiver = Receiver::IReceiverIntfPrx::uncheckedCast(adapter->addWithUUID(servant));
        adapter->activate();
    }
    void TearDown() override
    {
        servant = nullptr;
        communicator->destroy();
    }

    MemoryBitmapFactory factory;
    Receiver::DisplayModel model{&factory};
    RecordingImageSession session;
    Ice::CommunicatorPtr communicator;
    Ice::ObjectAdapterPtr adapter;
    Receiver::ReceiverImplPtr servant;
    Receiver::IReceiverIntfPrx receiver;
};

TEST_F(ReceiverImplIceTest, raw_update_over_the_wire_lands_and_returns_a_credit)
{
    Ice::ByteSeq data(2 * 2 * 4);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<Ice::Byte>(i + 1);
    receiver->putImageUpdate(ZyrCodec::CodecRaw, 3, 4, 2, 2, data);
    receiver->endImageUpdate(1);
    const unsigned char* bits = model.m_frameBuffer->bits();
    EXPECT_EQ(0, std::memcmp(bits + (4 * 32 + 3) * 4, data.data(), 8));
    EXPECT_EQ(0, std::memcmp(bits + (5 * 32 + 3) * 4, data.data() + 8, 8));
    EXPECT_EQ(1, session.credits);
}

TEST_F(ReceiverImplIceTest, codec_number_outside_the_enumeration_fails_before_the_servant)
{
    // putImageUpdate by hand: codec byte 4, four shorts, an empty byte sequence.
    Ice::OutputStream out(communicator, Ice::Encoding_1_0);
    out.startEncapsulation(Ice::Encoding_1_0, Ice::DefaultFormat);
    out.write(static_cast<Ice::Byte>(4));
    for (Ice::Short s : {0, 0, 1, 1})
        out.write(s);
    out.writeSize(0);
    out.endEncapsulation();
    std::vector<Ice::Byte> params, results;
    out.finished(params);
    EXPECT_THROW(receiver->ice_invoke("putImageUpdate", Ice::Normal, params, results),
                 Ice::UnknownLocalException);
    EXPECT_EQ(0, session.frameBufferBytes);
}

TEST_F(ReceiverImplIceTest, pam_prompts_answer_asynchronously_one_entry_per_prompt)
{
    session.answers = {{"Password:", "secret"}, {"Code:", ""}, {"Welcome", ""}};
    session.holdUntilPrompts = 2;  // both requests must be waiting at once
    Receiver::PamMessageSequence first{{Receiver::PamMessageTextInfo, "Welcome"},
                                       {Receiver::PamMessagePromptEchoOff, "Password:"},
                                       {Receiver::PamMessagePromptEchoOn, "Code:"}};
    Receiver::PamMessageSequence second{{Receiver::PamMessagePromptEchoOff, "Password:"}};
    Ice::AsyncResultPtr a = receiver->begin_getPamResponse(first);
    Ice::AsyncResultPtr b = receiver->begin_getPamResponse(second);
    Ice::StringSeq answerA, answerB;
    receiver->end_getPamResponse(answerA, a);
    receiver->end_getPamResponse(answerB, b);
    EXPECT_EQ((Ice::StringSeq{"secret", ""}), answerA);
    EXPECT_EQ((Ice::StringSeq{"secret"}), answerB);
}

// The carried structures as they travel (encoding 1.0).
class CarriedStructures : public ::testing::Test
{
protected:
    void SetUp() override { communicator = makeCommunicator(); }
    void TearDown() override { communicator->destroy(); }

    // An X11 cursor shape with two empty images, as written on the wire.
    std::vector<Ice::Byte> encodedEmptyShape()
    {
        Cursors::ICursorShapeData shape;
        shape.senderType = Cursors::X11Sender;
        shape.andMask.codec = shape.xorMask.codec = ZyrCodec::CodecRaw;
        Ice::OutputStream out(communicator, Ice::Encoding_1_0);
        out.write(shape);
        std::vector<Ice::Byte> bytes;
        out.finished(bytes);
        return bytes;
    }

    Ice::CommunicatorPtr communicator;
};

TEST_F(CarriedStructures, image_sizes_and_sequence_size_forms)
{
    Imagery::IImage image;
    image.codec = ZyrCodec::CodecRaw;
    image.x = image.y = image.width = image.height = image.bitsPerPixel = 0;
    image.data.assign(300, 0);
    Ice::OutputStream out(communicator, Ice::Encoding_1_0);
    out.write(image);
    std::vector<Ice::Byte> bytes;
    out.finished(bytes);
    ASSERT_EQ(21u + 5u + 300u, bytes.size());
    EXPECT_EQ((std::vector<Ice::Byte>{0xff, 0x2c, 0x01, 0x00, 0x00}),
              std::vector<Ice::Byte>(bytes.begin() + 21, bytes.begin() + 26));
}

TEST_F(CarriedStructures, cursor_shape_and_display_layout_sizes)
{
    EXPECT_EQ(86u, encodedEmptyShape().size());

    ZyrDisplay::Displays displays(3);
    Ice::OutputStream layout(communicator, Ice::Encoding_1_0);
    layout.write(displays);
    std::vector<Ice::Byte> bytes;
    layout.finished(bytes);
    ASSERT_EQ(82u, bytes.size());

    bytes[0] = 4;  // claims four elements, 81 bytes follow
    Ice::InputStream in(communicator, Ice::Encoding_1_0, bytes);
    ZyrDisplay::Displays read;
    EXPECT_THROW(in.read(read), Ice::UnmarshalOutOfBoundsException);
}

TEST_F(CarriedStructures, sender_type_outside_the_enumeration_is_refused)
{
    std::vector<Ice::Byte> bytes = encodedEmptyShape();
    // hotX..height (8), two empty images (22 each): the sender type follows.
    bytes[8 + 22 + 22] = 2;
    Ice::InputStream in(communicator, Ice::Encoding_1_0, bytes);
    Cursors::ICursorShapeData read;
    EXPECT_THROW(in.read(read), Ice::MarshalException);
}

} // namespace
