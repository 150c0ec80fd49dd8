// The servant over real Ice on loopback, with the wire encoding the senders
// speak (1.0). The carried structures' layouts are tested with the interfaces.

#include "Bitmap.h"
#include "DisplayModel.h"
#include "FrameBufferSize.h"
#include "QtCursorFactory.h"
#include "ImageBytes.h"
#include "PendingPamLogon.h"
#include "ReceiverImpl.h"
#include "RecordingImageSession.h"
#include "XvfbGuard.h"

#include <Ice/Ice.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Proxies made by this communicator use encoding 1.0 unless told otherwise. The second property
// keeps Ice from printing warnings about lost connections.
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
    // Port 0 lets the system choose a free port, so parallel runs don't collide. uncheckedCast
    // makes no remote call, which is why the proxy can be made before the adapter is activated.
    void SetUp() override
    {
        REQUIRE_X_DISPLAY();
        model.setResolution(32, 16);
        ASSERT_TRUE(TestSupport::hasFrameBuffer(model, 32, 16));
        communicator = makeCommunicator();
        adapter = communicator->createObjectAdapterWithEndpoints("Receiver", "tcp -h 127.0.0.1 -p 0");
        servant = new Receiver::ReceiverImpl(session, model);
        receiver = Receiver::IReceiverIntfPrx::uncheckedCast(adapter->addWithUUID(servant));
        adapter->activate();
    }
    // Runs even when SetUp stopped early, so the communicator may still be null. Destroying it
    // shuts the adapter down and drops the adapter's reference to the servant, while the model and
    // session still exist.
    void TearDown() override
    {
        servant = nullptr;
        if (communicator)
            communicator->destroy();
    }

    // The servant works on the model and the session, so both are declared before it and are
    // destroyed after it.
    Receiver::DisplayModel model{nullptr, nullptr, std::make_unique<Cursors::QtCursorFactory>()};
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
    // The proxy is two-way, so both calls have finished in the servant before the frame is read
    // below.
    receiver->putImageUpdate(ZyrCodec::CodecRaw, 3, 4, 2, 2, Imagery::bytesOf(data));
    receiver->endImageUpdate(1);
    const unsigned char* bits = model.m_frameBuffer->getBitmapBits()->getBits();
    // Pixel (3, 4) of the 32-pixel-wide frame is at byte (4 * 32 + 3) * 4 = 524; each row of the
    // update is 8 bytes.
    EXPECT_EQ(0, std::memcmp(bits + (4 * 32 + 3) * 4, data.data(), 8));
    EXPECT_EQ(0, std::memcmp(bits + (5 * 32 + 3) * 4, data.data() + 8, 8));
    EXPECT_EQ(1, session.credits);
}

TEST_F(ReceiverImplIceTest, codec_number_outside_the_enumeration_fails_before_the_servant)
{
    // putImageUpdate by hand: codec byte 4, four shorts, an empty byte sequence.
    Ice::OutputStream out(communicator, Ice::Encoding_1_0);
    // ice_invoke takes the parameters as a finished encapsulation, so the stream has to be opened
    // and closed around them, in the order the operation declares them.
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
    // The servant counts bytes even for a rectangle it drops, so a total of 0 shows that the call
    // never reached it.
    EXPECT_EQ(0, session.stats.getNumFrameBufferBytesUpdated());
}

TEST_F(ReceiverImplIceTest, pam_requests_are_answered_only_while_a_pam_logon_of_this_servant_is_outstanding)
{
    session.answers = {{"Password:", "secret"}, {"Code:", ""}, {"Welcome", ""}};
    const Receiver::PamMessageSequence first{{Receiver::PamMessageTextInfo, "Welcome"},
                                             {Receiver::PamMessagePromptEchoOff, "Password:"},
                                             {Receiver::PamMessagePromptEchoOn, "Code:"}};
    const Receiver::PamMessageSequence second{{Receiver::PamMessagePromptEchoOff, "Password:"}};
    // The old content shows that a refused request empties the caller's sequence instead of
    // leaving it alone.
    Ice::StringSeq answers{"left over"};
    receiver->getPamResponse(first, answers);
    EXPECT_TRUE(answers.empty()); // refused: nobody is asked
    EXPECT_TRUE(session.prompts.empty());

    // The connect thread's PAM logon of this servant (authenticatePam pending).
    SecurityNS::PendingPamLogon logon(receiver->ice_getIdentity());
    // Both requests are begun before either is ended. The prompts recorded below have to show the
    // first request's three messages completed before the second's begins.
    Ice::AsyncResultPtr a = receiver->begin_getPamResponse(first);
    Ice::AsyncResultPtr b = receiver->begin_getPamResponse(second);
    Ice::StringSeq answerA, answerB;
    receiver->end_getPamResponse(answerA, a);
    receiver->end_getPamResponse(answerB, b);
    // Every prompt has its entry, empty or not; the unanswered text has none.
    EXPECT_EQ((Ice::StringSeq{"secret", ""}), answerA);
    EXPECT_EQ((Ice::StringSeq{"secret"}), answerB);
    EXPECT_EQ((std::vector<std::string>{"Welcome", "Password:", "Code:", "Password:"}), session.prompts);
}

} // namespace
