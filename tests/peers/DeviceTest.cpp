// The sender's device factory and device sessions, paired with receiver-side
// halves built from the session framework (as the receiver's channels pair),
// with traffic in both directions and scripted refusals.

#include "DeviceFactoryLists.h"
#include "RecordingReceiver.h"

#include "DeviceSessionIce.h"
#include "DeviceSessionIceImpl.h"
#include "TestSender.h"

#include <ClipboardSessionIceIntf.h>
#include <ISenderIntf.h>
#include <KeybdMouseSessionIceIntf.h>
#include <NullVirtualDeviceSessionIceIntf.h>
#include <PhysicalAudioDeviceSessionIceIntf.h>
#include <PhysicalUsbDeviceSessionIceIntf.h>
#include <VirtualAudioDeviceSessionIceIntf.h>
#include <VirtualUsbDeviceSessionIceIntf.h>

#include <IceUtil/UUID.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using PeerTest::ReceiverClient;
using TestPeer::SenderScript;
using TestPeer::TestSender;

// What the receiver-side test servants got, as "operation bytes-or-args".
struct Inbox
{
    // Servant methods run on Ice dispatch threads while the test body reads from its own, so
    // readers of the two vectors hold this lock. add() takes it too, and std::mutex is not
    // recursive, so a thread that holds it must not call add().
    std::mutex mutex;
    // calls and bytes grow in step: entry i of one belongs to entry i of the other. A call without
    // a payload stores an empty sequence, which keeps the indexes aligned.
    std::vector<std::string> calls;
    std::vector<Ice::ByteSeq> bytes;
    void add(const std::string& call, const Ice::ByteSeq& data = Ice::ByteSeq())
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
        bytes.push_back(data);
    }
};

// A receiver-side half: a device session of the framework with a servant given
// by the test.
class ReceiverHalf final : public ZyrCore::DeviceSessionIce
{
public:
    // Gets the raw half because a servant needs its session at construction. An empty maker, as
    // from half(nullptr), selects the plain framework servant.
    typedef std::function<Ice::ObjectPtr(ReceiverHalf*)> ServantMaker;
    static IceUtil::Handle<ReceiverHalf> create(const Ice::CommunicatorPtr& communicator,
                                                const Ice::ObjectAdapterPtr& adapter, const ServantMaker& make)
    {
        // The handle takes the first reference before get() hands out the raw pointer. A temporary
        // handle made from that pointer while the servant is built therefore cannot drop the count
        // to zero and delete the half.
        IceUtil::Handle<ReceiverHalf> half = new ReceiverHalf(communicator, adapter);
        half->setServant(make ? make(half.get()) : new ZyrCore::DeviceSessionIceImpl(half.get()));
        return half;
    }
    // Pairs actively with the sender's half, as the receiver's channels do.
    void pairWith(const Ice::ObjectPrx& peer)
    {
        // uncheckedCast makes no remote call, so a proxy of the wrong type shows up only once an
        // operation is invoked on it. Each pairing gets a fresh UUID, so the factory's half and a
        // device's half never present the same one.
        connect(ZyrCore::SessionIceIntfPrx::uncheckedCast(peer), m_adapter, "", "Receiver", IceUtil::generateUUID());
    }
    // Call this after pairing. The proxy is twoway, so a void operation also returns only after
    // the sender has dispatched it, and exceptions come back to the caller. That lets the tests
    // read the sender's log straight after a call.
    template <class Proxy> Proxy peer() const { return Proxy::uncheckedCast(getRemoteTwowayProxy()); }

private:
    using DeviceSessionIce::DeviceSessionIce;
};
typedef IceUtil::Handle<ReceiverHalf> ReceiverHalfPtr;

// The kinds are crosswise: the sender's speaker comes from createVirtualAudioDevice(), so the
// receiver's half serves the physical audio interface and calls the virtual one on its peer.
class SpeakerServant final : public virtual ZyrAudio::PhysicalAudioDeviceSessionIceIntf,
                             private ZyrCore::DeviceSessionIceImpl
{
public:
    SpeakerServant(ReceiverHalf* half, Inbox& inbox) : DeviceSessionIceImpl(half), m_inbox(inbox) {}
    void openStream(Ice::Short c, Ice::Short b, Ice::Int r, const Ice::Current&) override
    {
        m_inbox.add("openStream " + std::to_string(c) + "," + std::to_string(b) + "," + std::to_string(r));
    }
    void startStream(const Ice::Current&) override { m_inbox.add("startStream"); }
    // The one speaker operation that stores a payload; the packet lands in bytes at the same index
    // as "append" in calls.
    void appendToStream(const Ice::ByteSeq& packet, const Ice::Current&) override { m_inbox.add("append", packet); }
    void setStreamFormat(Ice::Short, Ice::Short, Ice::Int, const Ice::Current&) override { m_inbox.add("format"); }
    void pauseStream(const Ice::Current&) override { m_inbox.add("pause"); }
    void closeStream(const Ice::Current&) override { m_inbox.add("close"); }
    void setStreamVolume(Ice::Double, const Ice::Current&) override { m_inbox.add("volume"); }

private:
    Inbox& m_inbox;
};

// Mirror of SpeakerServant: the sender's microphone is the physical device, so the receiver serves
// the virtual interface, whose one operation here carries the format the sender asks for.
class MicServant final : public virtual ZyrAudio::VirtualAudioDeviceSessionIceIntf,
                         private ZyrCore::DeviceSessionIceImpl
{
public:
    MicServant(ReceiverHalf* half, Inbox& inbox) : DeviceSessionIceImpl(half), m_inbox(inbox) {}
    void setRecorderFormat(Ice::Short c, Ice::Short b, Ice::Int r, const Ice::Current&) override
    {
        m_inbox.add("setRecorderFormat " + std::to_string(c) + "," + std::to_string(b) + "," + std::to_string(r));
    }

private:
    Inbox& m_inbox;
};

// Unlike audio and USB, the clipboard uses the same interface on both ends, so this servant and
// the proxy from peer() have the same operations.
class ClipboardServant final : public virtual ZyrClipboard::ClipboardDeviceSessionIceIntf,
                               private ZyrCore::DeviceSessionIceImpl
{
public:
    ClipboardServant(ReceiverHalf* half, Inbox& inbox) : DeviceSessionIceImpl(half), m_inbox(inbox) {}
    void setClipboardTypes(const Ice::StringSeq& types, const Ice::Current&) override
    {
        m_inbox.add("types " + std::to_string(types.size()));
    }
    void selectClipboardType(const ZyrClipboard::ClipboardTypeInfo& info, const Ice::Current&) override
    {
        m_inbox.add("select " + info.type);
    }
    // Asynchronous dispatch: the caller gets its reply when ice_response runs, here at once on the
    // dispatching thread. The fixed answer "abc" has 3 bytes, matching its first field, and the
    // fetch is not recorded in the inbox.
    void getClipboardData_async(const ZyrClipboard::AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr& callback,
                                const Ice::Current&) override
    {
        callback->ice_response(ZyrClipboard::ClipboardData{3, {'a', 'b', 'c'}, 0});
    }
    void setClipboardFormatFilterString(const std::string&, const Ice::Current&) override {}
    void setClipboardChunkSize(Ice::Int, const Ice::Current&) override {}
    void getInterfaceVersion(Ice::Int& version, const Ice::Current&) override { version = 1; }
    void setClipboardData(const ZyrClipboard::ClipboardData& data, const Ice::Current&) override
    {
        // Only the bytes are kept, so the other fields of the data cannot be checked through the
        // inbox.
        m_inbox.add("data", data.bytes);
    }

private:
    Inbox& m_inbox;
};

class UsbServant final : public virtual ZyrUsb::PhysicalUsbDeviceSessionIceIntf, private ZyrCore::DeviceSessionIceImpl
{
public:
    UsbServant(ReceiverHalf* half, Inbox& inbox) : DeviceSessionIceImpl(half), m_inbox(inbox) {}
    void SendMsg(const ZyrUsb::PhysicalUsbBufferIce& message, const Ice::Current&) override
    {
        m_inbox.add("SendMsg", message);
    }

private:
    Inbox& m_inbox;
};

// Polls on the calling thread, at most 250 times with 20 ms between checks, so it gives up after
// about 5 seconds. The check after the loop covers a change during the last sleep.
bool eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 250; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

class Devices : public ::testing::Test
{
protected:
    void SetUp() override { start(SenderScript()); }

    // Returns void because gtest's ASSERT macros need it. A failed ASSERT leaves start() early; as
    // SetUp() does nothing afterwards, gtest then skips the test body but still runs TearDown().
    void start(const SenderScript& script)
    {
        sender.reset(new TestSender(TestPeer::SenderOptions(), script));
        sender->start();
        // The sender must be started first, since the client is built from its security proxy
        // string. After that each step feeds the next: open, authenticate with the context id,
        // authorize to fill main, then ask main for the factory.
        client.reset(new ReceiverClient(sender->securityProxyString()));
        ASSERT_EQ(SecurityNS::Success, client->open());
        ASSERT_EQ(SecurityNS::Success, client->security()->authenticateAnonymous(client->contextId()));
        ASSERT_EQ(SecurityNS::Success, client->authorize(main));
        factory = main->getSenderDeviceFactory();
        factoryHalf = half(nullptr);
        factoryHalf->pairWith(factory);
        // The sender's side may report the connection slightly later than pairWith() returns, so
        // this polls instead of checking once.
        ASSERT_TRUE(eventually([&] { return sender->deviceFactory()->isConnected(); }));
    }

    // Halves are destroyed while the client whose communicator and adapter they use still exists;
    // then the client goes, and the sender last. This also works after a start() that stopped
    // early, since the list may be empty and the pointers null.
    void TearDown() override
    {
        for (const ReceiverHalfPtr& h : halves)
            h->destroy();
        halves.clear();
        client.reset();
        sender.reset();
    }

    ReceiverHalfPtr half(const ReceiverHalf::ServantMaker& make)
    {
        const ReceiverHalfPtr h = ReceiverHalf::create(client->communicator(), client->adapter(), make);
        // Registered before any pairing, so TearDown() destroys the half even when the pairing
        // fails.
        halves.push_back(h);
        return h;
    }

    // Pairs a receiver half with the sender's newest device of kind T.
    template <class T> IceUtil::Handle<T> paired(const Ice::ObjectPrx& proxy, const ReceiverHalfPtr& h)
    {
        // The device already exists here, because the create call was evaluated as this function's
        // argument. Creating another of kind T before latest() runs would make the lookup return
        // the wrong one.
        h->pairWith(proxy);
        const IceUtil::Handle<T> device = sender->deviceFactory()->latest<T>();
        // EXPECT rather than ASSERT, as this function returns a value.
        EXPECT_TRUE(device);
        EXPECT_TRUE(eventually([&] { return device->isConnected(); }));
        return device;
    }

    std::unique_ptr<TestSender> sender;
    std::unique_ptr<ReceiverClient> client;
    Sender::ISenderIntfPrx main;
    ZyrCore::SenderSessionIceIntfPrx factory;
    ReceiverHalfPtr factoryHalf;
    std::vector<ReceiverHalfPtr> halves;
    // Servants hold a reference to this inbox, and as the last member it is the first to be
    // destructed. TearDown() must therefore have ended the sessions before the fixture goes.
    Inbox inbox;
};

TEST_F(Devices, factory_pairs_and_offers_its_kind)
{
    EXPECT_EQ(ZyrCore::DeviceTypeSequence{ZyrCore::DeviceType9}, factory->getSupportedDeviceTypes());
    // Both ends must agree on the session id: what the receiver's half calls its own is what the
    // sender holds as remote.
    EXPECT_EQ(factoryHalf->getSessionId(), sender->deviceFactory()->getRemoteSessionId());
}

TEST_F(Devices, keyboard_and_mouse_events_are_recorded)
{
    const ReceiverHalfPtr h = half(nullptr);
    paired<TestPeer::SenderKeybdMouseDevice>(factory->createKeybdMouseDevice(), h);
    const auto keyboard = h->peer<ZyrKeybdMouse::KeybdMouseSessionIceIntfPrx>();
    // 65 is 0x41, so the log is expected to show it as U+0041 'A', with KeyPressed written as
    // "down".
    keyboard->handleKeyEvent({ZyrKeybdMouse::KeyPressed, ZyrKeybdMouse::UnicodeValue, 65, false});
    keyboard->handleMouseEvent({ZyrKeybdMouse::MouseMoved, 10, 20, ZyrKeybdMouse::NoButton});
    keyboard->handleWheelEvent({1, 2, -120});
    keyboard->setCapsLockState(true);
    EXPECT_TRUE(keyboard->isOnewayMouseMoveSupported());
    EXPECT_FALSE(keyboard->isRelativeMouseMoveSupported());
    const auto keys = sender->log().calls("KeybdMouse.handleKeyEvent");
    ASSERT_EQ(1u, keys.size());
    EXPECT_EQ("down U+0041 'A'", keys[0].arguments);
    // The log writes the enumerators as numbers: MouseMoved appears as 2 and NoButton as 3. at(0)
    // throws if nothing was logged, which gtest reports as a failure.
    EXPECT_EQ("type=2 x=10 y=20 button=3", sender->log().calls("KeybdMouse.handleMouseEvent").at(0).arguments);
    EXPECT_EQ("x=1 y=2 delta=-120", sender->log().calls("KeybdMouse.handleWheelEvent").at(0).arguments);
    EXPECT_EQ("true", sender->log().calls("KeybdMouse.setCapsLockState").at(0).arguments);
}

TEST_F(Devices, speaker_streams_audio_to_the_receiver_and_takes_its_format)
{
    const ReceiverHalfPtr h = half([&](ReceiverHalf* r) { return new SpeakerServant(r, inbox); });
    const auto speaker = paired<TestPeer::SenderSpeakerDevice>(factory->createVirtualAudioDevice(), h);
    h->peer<ZyrAudio::VirtualAudioDeviceSessionIceIntfPrx>()->setRecorderFormat(2, 16, 22050);
    EXPECT_EQ("2,16,22050", sender->log().calls("Speaker.setRecorderFormat").at(0).arguments);
    // From here the sender calls the receiver. The inbox is read without polling, so the test
    // relies on each of these calls returning after the servant has run; with oneway sends it
    // would need eventually().
    speaker->openStream(2, 16, 22050);
    speaker->startStream();
    speaker->sendAudio({1, 2, 3, 4});
    std::lock_guard<std::mutex> lock(inbox.mutex);
    EXPECT_EQ((std::vector<std::string>{"openStream 2,16,22050", "startStream", "append"}), inbox.calls);
    // Index 2 is the append: openStream and startStream filled indexes 0 and 1 with empty
    // sequences.
    EXPECT_EQ((Ice::ByteSeq{1, 2, 3, 4}), inbox.bytes.at(2));
}

TEST_F(Devices, microphone_records_the_receivers_packets_and_asks_for_a_format)
{
    const ReceiverHalfPtr h = half([&](ReceiverHalf* r) { return new MicServant(r, inbox); });
    const auto mic = paired<TestPeer::SenderMicDevice>(factory->createPhysicalMicDevice(), h);
    const auto stream = h->peer<ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx>();
    stream->openStream(1, 16, 11025);
    stream->appendToStream({9, 8, 7});
    stream->closeStream();
    // Keeps only the operations that start with "Mic.", so other entries in the sender's log do
    // not matter, while the order of the three calls and the absence of further microphone entries
    // are still checked.
    EXPECT_EQ((std::vector<std::string>{"Mic.openStream", "Mic.appendToStream", "Mic.closeStream"}),
              [&] {
                  std::vector<std::string> mics;
                  for (const std::string& op : sender->log().operations())
                      if (op.compare(0, 4, "Mic.") == 0)
                          mics.push_back(op);
                  return mics;
              }());
    EXPECT_EQ((Ice::ByteSeq{9, 8, 7}), sender->log().calls("Mic.appendToStream").at(0).bytes);
    mic->setRecorderFormat(1, 16, 44100);
    std::lock_guard<std::mutex> lock(inbox.mutex);
    EXPECT_EQ(std::vector<std::string>{"setRecorderFormat 1,16,44100"}, inbox.calls);
}

TEST_F(Devices, clipboard_data_flows_both_ways)
{
    const ReceiverHalfPtr h = half([&](ReceiverHalf* r) { return new ClipboardServant(r, inbox); });
    const auto clipboard = paired<TestPeer::SenderClipboardDevice>(factory->createClipboardDevice(), h);
    const auto remote = h->peer<ZyrClipboard::ClipboardDeviceSessionIceIntfPrx>();
    remote->setClipboardTypes({"text/plain"});
    remote->setClipboardData({5, {'h', 'e', 'l', 'l', 'o'}, 0});
    EXPECT_EQ("text/plain", sender->log().calls("Clipboard.setClipboardTypes").at(0).arguments);
    EXPECT_EQ((Ice::ByteSeq{'h', 'e', 'l', 'l', 'o'}), sender->log().calls("Clipboard.setClipboardData").at(0).bytes);

    // The offered data is what the sender returns when the receiver fetches, so it has to be set
    // before getClipboardData().
    clipboard->offerData({2, {'o', 'k'}, 0});
    ZyrClipboard::ClipboardData fetched;
    remote->getClipboardData(fetched);
    EXPECT_EQ((Ice::ByteSeq{'o', 'k'}), fetched.bytes);

    clipboard->announceTypes({"text/plain", "text/html"});
    // The opposite fetch: the sender asks the receiver's servant and gets its fixed "abc".
    EXPECT_EQ((Ice::ByteSeq{'a', 'b', 'c'}), clipboard->fetchData().bytes);
    clipboard->sendData({1, {'z'}, 0});
    std::lock_guard<std::mutex> lock(inbox.mutex);
    // The fetch between the two calls leaves no entry, so "data" is at index 1 and so are its
    // bytes.
    EXPECT_EQ((std::vector<std::string>{"types 2", "data"}), inbox.calls);
    EXPECT_EQ((Ice::ByteSeq{'z'}), inbox.bytes.at(1));
}

TEST_F(Devices, usb_messages_flow_both_ways_and_the_null_device_greets)
{
    const ReceiverHalfPtr h = half([&](ReceiverHalf* r) { return new UsbServant(r, inbox); });
    const auto usb = paired<TestPeer::SenderUsbDevice>(factory->createVirtualUsbDevice(), h);
    h->peer<ZyrUsb::VirtualUsbDeviceSessionIceIntfPrx>()->SendMsg({0x10, 0x20});
    EXPECT_EQ((Ice::ByteSeq{0x10, 0x20}), sender->log().calls("Usb.SendMsg").at(0).bytes);
    usb->sendMessage({0x30});
    {
        // The block releases the lock before the test goes on to pair a second device. Index 0 is
        // the sender's message, because the receiver's own SendMsg went to the sender's log and
        // not to this inbox.
        std::lock_guard<std::mutex> lock(inbox.mutex);
        EXPECT_EQ((Ice::ByteSeq{0x30}), inbox.bytes.at(0));
    }

    const ReceiverHalfPtr nullHalf = half(nullptr);
    paired<TestPeer::SenderNullDevice>(factory->createVirtualNullDevice(), nullHalf);
    nullHalf->peer<ZyrCore::NullVirtualDeviceSessionIceIntfPrx>()->helloWorld();
    EXPECT_EQ(1u, sender->log().count("Null.helloWorld"));
}

TEST_F(Devices, removing_a_device_session_by_id_takes_it_down)
{
    const ReceiverHalfPtr h = half(nullptr);
    const auto keyboard = paired<TestPeer::SenderKeybdMouseDevice>(factory->createKeybdMouseDevice(), h);
    // The id is that of the sender's session object. The local handle keeps the object alive after
    // the factory drops it, so isConnected() can still be asked.
    factory->removeDeviceSession(keyboard->getSessionId());
    EXPECT_TRUE(TestSupport::DeviceFactoryLists::deviceSessions(*sender->deviceFactory()).empty());
    EXPECT_FALSE(keyboard->isConnected());
}

// A sender whose device sessions lack operations, as an older sender's do.
class OlderSenderDevices : public Devices
{
protected:
    // Replaces the base SetUp() instead of extending it, so that a single sender is started, with
    // the script already in place.
    void SetUp() override
    {
        SenderScript script;
        script.missingOperations = {"isRelativeMouseMoveSupported", "helloWorld"};
        start(script);
    }
};

TEST_F(OlderSenderDevices, device_sessions_lack_the_missing_operations_and_serve_the_others)
{
    const ReceiverHalfPtr keyboardHalf = half(nullptr);
    paired<TestPeer::SenderKeybdMouseDevice>(factory->createKeybdMouseDevice(), keyboardHalf);
    const auto keyboard = keyboardHalf->peer<ZyrKeybdMouse::KeybdMouseSessionIceIntfPrx>();
    EXPECT_THROW(keyboard->isRelativeMouseMoveSupported(), Ice::OperationNotExistException);
    EXPECT_TRUE(keyboard->isOnewayMouseMoveSupported());
    // Called after the refused operation to show that the same session keeps serving; the log
    // count at the end confirms that it arrived.
    keyboard->setCapsLockState(true);

    const ReceiverHalfPtr nullHalf = half(nullptr);
    paired<TestPeer::SenderNullDevice>(factory->createVirtualNullDevice(), nullHalf);
    EXPECT_THROW(nullHalf->peer<ZyrCore::NullVirtualDeviceSessionIceIntfPrx>()->helloWorld(),
                 Ice::OperationNotExistException);

    // A refused call is logged under "Missing." plus the operation name and never reaches the
    // device's own entry, hence the zero for "Null.helloWorld".
    EXPECT_EQ(1u, sender->log().count("Missing.isRelativeMouseMoveSupported"));
    EXPECT_EQ(1u, sender->log().count("Missing.helloWorld"));
    EXPECT_EQ(0u, sender->log().count("Null.helloWorld"));
    EXPECT_EQ(1u, sender->log().count("KeybdMouse.setCapsLockState"));
}

// Uses no fixture, as it needs its own script and pairs no halves. The sender is declared before
// the client, so the client is destroyed first, as in the fixture's TearDown().
TEST(DeviceRefusals, scripted_refusals_and_missing_operations_reach_the_caller_with_their_types)
{
    SenderScript script;
    script.deviceRefusals["createVirtualUsbDevice"] = TestPeer::DeviceRefusal::SessionAuthorizeException;
    script.deviceRefusals["createClipboardDevice"] = TestPeer::DeviceRefusal::SessionException;
    script.missingOperations = {"createPhysicalMicDevice"};
    TestSender sender(TestPeer::SenderOptions(), script);
    sender.start();
    ReceiverClient client(sender.securityProxyString());
    ASSERT_EQ(SecurityNS::Success, client.open());
    ASSERT_EQ(SecurityNS::Success, client.security()->authenticateAnonymous(client.contextId()));
    Sender::ISenderIntfPrx main;
    ASSERT_EQ(SecurityNS::Success, client.authorize(main));
    const auto factory = main->getSenderDeviceFactory();
    EXPECT_THROW(factory->createVirtualUsbDevice(), ZyrCore::SessionAuthorizeException);
    // EXPECT_THROW would also accept a subclass, so it could not tell the two refusals apart. The
    // handler for the narrower type has to come first, or the SessionException handler would catch
    // both.
    try {
        factory->createClipboardDevice();
        ADD_FAILURE() << "no refusal";
    } catch (const ZyrCore::SessionAuthorizeException&) {
        ADD_FAILURE() << "the narrower refusal";
    } catch (const ZyrCore::SessionException&) {
    }
    // No refusal is scripted for this operation, yet the sender's factory is expected to turn the
    // channel down by itself.
    EXPECT_THROW(factory->createVirtualChannel("plugin"), ZyrCore::SessionException);
    EXPECT_THROW(factory->createPhysicalMicDevice(), Ice::OperationNotExistException);
    // An operation left out of the script still yields a device after the refusals, and without a
    // receiver half paired to the factory.
    EXPECT_TRUE(factory->createKeybdMouseDevice());
}

} // namespace
