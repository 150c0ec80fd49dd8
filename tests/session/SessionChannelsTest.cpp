// The session's device channels against the loopback test sender: made at both
// ends, released in order at disconnect, made again in place of the first, or
// refused by an empty answer; the audio format, USB redirection
// across sessions, the master volume, and the plug-in channel registry.

#include "DeviceFactoryLists.h"
#include "SessionFixture.h"

#include "AudioSession.h"
#include "ClipboardManager.h"
#include "ClipboardSession.h"
#include "DescriptorBuilder.h"
#include "Exception.h"
#include "FakeUsbDriver.h"
#include "Gate.h"
#include "HotPlugAnnouncer.h"
#include "InjectorMsg.h"
#include "KeybdMouseSession.h"
#include "LogCapture.h"
#include "OwnSoundDevices.h"
#include "IMixer.h"
#include "MicSession.h"
#include "ReceiverSessionException.h"
#include "SenderDeviceFactory.h"
#include "SessionIce.h"
#include "UsbManager.h"
#include "UsbPaths.h"
#include "UsbSession.h"
#include "VirtualChannelSession.h"
#include "VolumeControl.h"
#include "XvfbGuard.h"

#include <ReceiverSessionIce.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using SessionTest::connectWithDevices;
using SessionTest::LinkedSession;
using SessionTest::startSender;
using SessionTest::waitUntil;

// How many remote clipboards the clipboard manager holds: a filter for every
// clipboard reaches each of them once.
int heldRemoteClipboards(const std::string& probe)
{
    // The count comes from the log: each remote clipboard that receives the filter writes one line
    // ending in the probe text, so the matching lines are the clipboards held. The capture has to
    // exist before the filter is set, or those lines are missed. Each call passes its own probe
    // ("|1|", "|2|", "|3|"), which ties the lines to that call.
    TestSupport::LogCapture log;
    ZyrClipboard::ClipboardManager::Instance()->slotSetFilter(probe, "none");
    const std::vector<std::string> lines = log.lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find("RemoteCpb::setFilter: (format filter) setting remote filter as = " + probe) !=
               std::string::npos;
    }));
}

// Gives the kinds in the order of the sender's device list, so callers can check the order of
// creation as well as the set.
std::vector<std::string> kindsAtSender(TestPeer::TestSender& sender)
{
    std::vector<std::string> kinds;
    for (const TestPeer::SenderDeviceSessionPtr& device : sender.deviceFactory()->devices())
        kinds.push_back(device->kind());
    return kinds;
}

// The keyboard and mouse channel works on the Qt application's X display.
TEST(SessionChannels, are_made_at_both_ends_and_released_after_the_disconnect_report)
{
    REQUIRE_X_DISPLAY();
    auto sender = startSender();
    LinkedSession session;
    connectWithDevices(session, *sender);

    // The order of these five calls matters: the list of kinds compared below has to match it
    // entry by entry.
    ASSERT_NE(session.createAudioSession(), nullptr);
    ASSERT_NE(session.createMicSession(), nullptr);
    Receiver::KeybdMouseSession* keys = session.createKeybdMouseSession();
    ASSERT_NE(keys, nullptr);
    ASSERT_NE(session.createUsbSession(), nullptr);
    Receiver::ClipboardSession* clipboard = session.createClipboardSession();
    ASSERT_NE(clipboard, nullptr);
    EXPECT_EQ(session.getKeybdMouseSession(), keys);
    EXPECT_EQ(session.getClipboardSession(), clipboard);
    EXPECT_EQ(kindsAtSender(*sender), (std::vector<std::string>{"Speaker", "Mic", "KeybdMouse", "Usb", "Clipboard"}));
    for (const TestPeer::SenderDeviceSessionPtr& device : sender->deviceFactory()->devices())
        EXPECT_TRUE(waitUntil([&] { return device->isConnected(); })) << device->kind();
    // Paired: a lock state reaches the sender's half of the keyboard channel.
    keys->getKeybdMouseSession()->setCapsLockState(true);
    // The recorded call at the sender is the proof of pairing. It arrives on the sender's own
    // time, hence a wait for one entry instead of an immediate check.
    EXPECT_TRUE(sender->log().waitFor("KeybdMouse.setCapsLockState", 1, std::chrono::minutes(1)));
    EXPECT_EQ(heldRemoteClipboards("|1|"), 1);

    // The reports come while the channels and the factory still exist.
    struct Probe
    {
        // The slot looks at the session from inside the disconnect report, because after
        // disconnect() returns the channels are gone and the order could no longer be seen. The
        // counter shows that one disconnect gives one report.
        LinkedSession* session;
        bool channelsThen = false;
        int reports = 0;
        void disconnected(EmbeddedDisconnectReason)
        {
            ++reports;
            channelsThen = session->getKeybdMouseSession() && session->getClipboardSession() &&
                           session->getDeviceFactory();
        }
    } probe{&session};
    // Connected before the disconnect below, since the report is emitted during that call.
    ZyrUtils::CSlot<Probe, EmbeddedDisconnectReason> slot(&probe, &Probe::disconnected);
    ZyrUtils::Connect(session.m_disconnectedSignal, slot);

    session.disconnect(DisconnectByReceiver);
    EXPECT_EQ(probe.reports, 1);
    EXPECT_TRUE(probe.channelsThen);
    EXPECT_EQ(session.getKeybdMouseSession(), nullptr);
    EXPECT_EQ(session.getClipboardSession(), nullptr);
    EXPECT_FALSE(session.getDeviceFactory());
    // The sender's list still holds its halves after the disconnect, so each can be asked whether
    // it has been unpaired. The sender learns of it a little later than the receiver, so each
    // check waits.
    for (const TestPeer::SenderDeviceSessionPtr& device : sender->deviceFactory()->devices())
        EXPECT_TRUE(waitUntil([&] { return !device->isConnected(); })) << device->kind() << " still paired";
    EXPECT_EQ(heldRemoteClipboards("|2|"), 0);
    session.destroyAllSessions(); // nothing left: any number of times
    sender->stop();
}

TEST(SessionChannels, a_channel_made_again_replaces_the_first_which_is_released)
{
    REQUIRE_X_DISPLAY();
    auto sender = startSender();
    LinkedSession session;
    connectWithDevices(session, *sender);
    // A braced list is evaluated from left to right, so the positions are fixed: 0 speaker, 1
    // microphone, 2 keyboard and mouse, 3 USB, 4 clipboard. The checks below use these positions,
    // and the sender's device list follows the same order. Changing the order here means changing
    // the indexes there.
    const auto makeAll = [&] {
        return std::vector<void*>{session.createAudioSession(), session.createMicSession(),
                                  session.createKeybdMouseSession(), session.createUsbSession(),
                                  session.createClipboardSession()};
    };
    const std::vector<void*> first = makeAll();
    const std::vector<void*> second = makeAll();
    // The first round's channels have been released by now, so their pointers serve only for
    // comparison and must not be followed.
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_TRUE(first[i] && second[i] && first[i] != second[i]) << "channel " << i;
    }
    EXPECT_EQ(session.getKeybdMouseSession(), second[2]);
    EXPECT_EQ(session.getClipboardSession(), second[4]);

    // The first five pairs are ended, the second five stay.
    const std::vector<TestPeer::SenderDeviceSessionPtr> devices = sender->deviceFactory()->devices();
    // The sender keeps ended devices listed, so two rounds of five give ten entries. Index 4 is
    // the first round's clipboard and must be unpaired; index 5 is the second round's speaker and
    // must still be connected.
    ASSERT_EQ(devices.size(), 10u);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const bool kept = i >= 5;
        EXPECT_TRUE(waitUntil([&] { return devices[i]->isConnected() == kept; }))
            << devices[i]->kind() << (kept ? " of the second round lost" : " of the first round still paired");
    }
    EXPECT_EQ(heldRemoteClipboards("|3|"), 1) << "the first clipboard is still held";

    // A remake the sender refuses leaves the channel there is.
    TestPeer::SenderScript refusing;
    // The refusal applies to requests made after setScript(), so the ten devices made earlier are
    // untouched by it.
    refusing.deviceRefusals["createVirtualAudioDevice"] = TestPeer::DeviceRefusal::SessionException;
    sender->setScript(refusing);
    EXPECT_THROW(session.createAudioSession(), ZyrCore::SessionException);
    // This cast is valid because the void pointer was made from the pointer createAudioSession()
    // returned. The channel may be used here because the refused remake did not replace it;
    // devices[5] is its half at the sender.
    auto* audio = static_cast<Receiver::AudioSession*>(second[0]);
    EXPECT_NO_THROW(audio->setEnable(true));
    EXPECT_TRUE(devices[5]->isConnected());

    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

TEST(SessionChannels, nothing_is_made_on_a_session_that_is_not_connected)
{
    // On an unconnected session the create calls answer with a null pointer and do not throw, so
    // callers have to test the result. Switching USB on and destroying the USB channel must be
    // harmless when there is no channel.
    LinkedSession session;
    EXPECT_EQ(session.createAudioSession(), nullptr);
    EXPECT_EQ(session.createMicSession(), nullptr);
    EXPECT_EQ(session.createKeybdMouseSession(), nullptr);
    EXPECT_EQ(session.createUsbSession(), nullptr);
    EXPECT_EQ(session.createClipboardSession(), nullptr);
    EXPECT_EQ(session.createVirtualChannelSession("plugin"), nullptr);
    EXPECT_EQ(session.getClipboardSession(), nullptr);
    EXPECT_FALSE(session.getDeviceFactory());
    session.usbEnable(true);
    session.destroyUsbSession();
}

// Whether the USB manager's hot-plug listener takes announcements now.
bool hotPlugListens()
{
    // The announcement carries NoAction, so it asks only whether somebody takes it and brings no
    // device to a session. The result of announce() is the answer.
    return FakeUsb::announce(injectorMsg::NoAction, "/dev/ostrelusb0", UsbPaths::socketPath());
}

// How many of the paths some session's USB channel holds.
int held(const std::vector<std::string>& paths)
{
    // CheckForDevice() gives 1 for a path that is held and 0 for one that is not, so the sum is
    // the number held: three plugged devices taken by one session give 3, and 0 once they are
    // given back.
    int count = 0;
    for (std::string path : paths)
        count += UsbManager::Instance()->CheckForDevice(path);
    return count;
}

TEST(SessionChannels, a_sender_refusing_usb_leaves_no_usb_channel)
{
    TestPeer::SenderScript script;
    // The script is keyed by the name of the sender operation to refuse, and is handed over at the
    // start so that it is in force before the session's first request.
    script.deviceRefusals["createVirtualUsbDevice"] = TestPeer::DeviceRefusal::SessionAuthorizeException;
    auto sender = startSender(script);
    LinkedSession session;
    connectWithDevices(session, *sender);
    {
        // Level 5 lets the DEBUG line into the capture. A refusal of USB is an expected answer, so
        // it is reported at that level, and the test also checks that no ERROR line comes with it.
        TestSupport::LogCapture log(5);
        EXPECT_THROW(session.createUsbSession(), ZyrCore::SessionAuthorizeException);
        EXPECT_TRUE(log.contains("DEBUG - UsbSession::UsbSession() USB session not authorized!")) << log.text();
        EXPECT_FALSE(log.contains("ERROR - ")) << log.text();
    }
    session.usbEnable(true); // no USB channel: nothing happens
    EXPECT_FALSE(hotPlugListens()) << "no hot-plug listener for a session without USB";
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

// A sender that answers the speaker or the microphone request with no device.
struct EmptyAnswerCase
{
    // The operation name has two uses: it is the key under which the sender's refusal is scripted
    // and the suffix of the test's name. It therefore has to match the sender operation exactly
    // and contain only characters GoogleTest accepts in a test name.
    const char* operation;
    std::function<void(LinkedSession&)> create;
    const char* message;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of EmptyAnswerCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const EmptyAnswerCase& c, std::ostream* out)
{
    *out << c.operation;
}

class SessionChannelEmptyAnswer : public ::testing::TestWithParam<EmptyAnswerCase>
{
};

TEST_P(SessionChannelEmptyAnswer, leaves_no_channel_at_the_sender_and_an_unpaired_local_half)
{
    TestPeer::SenderScript script;
    script.deviceRefusals[GetParam().operation] = TestPeer::DeviceRefusal::NoDevice;
    auto sender = startSender(script);
    LinkedSession session;
    connectWithDevices(session, *sender);
    // A try block is used instead of EXPECT_THROW because the message is compared too. An
    // exception of another type is not caught here and fails the test.
    try {
        GetParam().create(session);
        ADD_FAILURE() << "a channel without a device at the sender";
    } catch (const ZyrCore::ReceiverSessionException& e) {
        EXPECT_STREQ(GetParam().message, e.what());
    }
    EXPECT_TRUE(sender->deviceFactory()->devices().empty());
    // The local half stays listed, unpaired and unconnected, until the factory goes.
    const std::vector<ZyrCore::DeviceSessionIntfPtr> local =
        TestSupport::DeviceFactoryLists::deviceSessions(*session.getDeviceFactory());
    // Only the requested device is listed: the receiver makes its half before it asks the sender,
    // and the empty answer does not take that half off the list again.
    ASSERT_EQ(local.size(), 1u);
    EXPECT_FALSE(local[0]->isConnected());
    EXPECT_TRUE(
        TestSupport::DeviceFactoryLists::pairedDeviceSessions(*session.getDeviceFactory()).empty());
    // The session still makes its other channels.
    EXPECT_NE(session.createKeybdMouseSession(), nullptr);
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

INSTANTIATE_TEST_SUITE_P(
    SpeakerAndMicrophone, SessionChannelEmptyAnswer,
    ::testing::Values(EmptyAnswerCase{"createVirtualAudioDevice",
                                      [](LinkedSession& s) { s.createAudioSession(); },
                                      "unable to create virtual audio device"},
                      EmptyAnswerCase{"createPhysicalMicDevice",
                                      [](LinkedSession& s) { s.createMicSession(); },
                                      "unable to create remote mic device"}),
    [](const ::testing::TestParamInfo<EmptyAnswerCase>& info) { return std::string(info.param.operation); });

TEST(SessionChannels, a_wrapper_without_device_factory_fails_with_its_creation_line)
{
    LinkedSession session; // never connected: no device factory
    TestSupport::LogCapture log(2);
    // The wrapper is constructed directly, because createAudioSession() on an unconnected session
    // returns null before this failure could be reached. The constructor logs its line and lets
    // the exception go on to the caller.
    EXPECT_THROW(Receiver::AudioSession audio(session), IceUtil::NullHandleException);
    EXPECT_TRUE(log.contains("ERROR - AudioSession::AudioSession() Exception creating audio session. ")) << log.text();
}

TEST(SessionChannels, audio_format_goes_to_the_sender_once_both_values_are_known)
{
    auto sender = startSender();
    LinkedSession session;
    connectWithDevices(session, *sender);
    Receiver::AudioSession* audio = session.createAudioSession();
    ASSERT_NE(audio, nullptr);
    audio->setEnable(true);
    audio->setEnable(true); // the second changes nothing at the device session

    // The list in each step is cumulative: it holds every format sent since the start, not just
    // the one this step adds. A surplus call therefore shows up in the later steps as well.
    struct Step
    {
        std::function<void()> call;
        std::vector<std::string> formatsSoFar;
    };
    // Quality alone sends nothing, as the channel count is still unknown. Stereo then completes
    // the format: 2 channels, 16 bits, 22050 Hz. Repeating quality 1 changes nothing and sends
    // nothing. Mono gives 1,16,22050, quality 2 raises the rate to 44100, and the value 7 brings
    // it back to 22050.
    const std::vector<Step> steps{
        {[&] { audio->setQuality(1); }, {}},
        {[&] { audio->setStereo(true); }, {"2,16,22050"}},
        {[&] { audio->setQuality(1); }, {"2,16,22050"}},
        {[&] { audio->setStereo(false); }, {"2,16,22050", "1,16,22050"}},
        {[&] { audio->setQuality(2); }, {"2,16,22050", "1,16,22050", "1,16,44100"}},
        {[&] { audio->setQuality(7); }, {"2,16,22050", "1,16,22050", "1,16,44100", "1,16,22050"}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].call();
        // One-way calls: wait until the formats expected so far have arrived.
        sender->log().waitFor("Speaker.setRecorderFormat", steps[i].formatsSoFar.size());
        std::vector<std::string> formats;
        for (const TestPeer::RecordedCall& call : sender->log().calls("Speaker.setRecorderFormat"))
            formats.push_back(call.arguments);
        EXPECT_EQ(formats, steps[i].formatsSoFar) << "after step " << i;
    }
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

// A device for the fake redirection driver: one configuration, one interface.
FakeUsb::DeviceScript usbDevice()
{
    FakeUsb::DeviceScript script;
    script.deviceDescriptor = FakeUsb::deviceDescriptor(0x1234, 0x0001, 1);
    script.configurations.push_back(FakeUsb::ConfigurationBuilder(1).interface(0, 0).endpoint(0x81, 2, 64).build());
    return script;
}

TEST(SessionUsb, switching_one_session_off_leaves_the_other_sessions_notices)
{
    REQUIRE_FAKE_USB_DRIVER();
    FakeUsb::FakeUsbDriver driver;
    std::vector<std::string> devices;
    // The devices are plugged before any session switches USB on, so they can only be found by the
    // enumeration at switch-on, not through an arrival notice.
    for (int number : {1, 2, 3}) {
        driver.plug(number, usbDevice());
        devices.push_back(driver.nodePath(number));
    }
    UsbManager* manager = UsbManager::Instance();
    EXPECT_TRUE(Receiver::UsbSession::isSupported());
    auto sender = startSender();
    LinkedSession first, second;
    connectWithDevices(first, *sender);
    connectWithDevices(second, *sender);
    Receiver::UsbSession* firstUsb = first.createUsbSession();
    Receiver::UsbSession* secondUsb = second.createUsbSession();
    ASSERT_TRUE(firstUsb && secondUsb);

    first.usbEnable(true);
    EXPECT_TRUE(firstUsb->isEnabled());
    EXPECT_EQ(held(devices), 3) << "plugged devices go at once";
    first.usbEnable(true); // no second enumeration or connection
    second.usbEnable(true); // held devices stay where they are

    // Both sessions have USB on, but the first holds all three devices. Switching it off gives
    // them back and does not pass them to the second, so the count drops from 3 to 0. The listener
    // has to keep running, since the second session still depends on it.
    first.usbEnable(false);
    EXPECT_FALSE(firstUsb->isEnabled());
    EXPECT_EQ(held(devices), 0) << "the first session's devices are given back, and the second held none";
    EXPECT_TRUE(waitUntil(hotPlugListens));
    driver.plug(4, usbDevice());
    std::string fourth = driver.nodePath(4);
    // The announcement is repeated on each poll until the second session has taken the device. The
    // first session is switched off, so only the second can be the holder.
    EXPECT_TRUE(waitUntil([&] {
        FakeUsb::announce(injectorMsg::DeviceArrived, fourth, UsbPaths::socketPath());
        return manager->CheckForDevice(fourth) == 1;
    })) << "the other session still hears the listener";

    // This was the last session with USB on, so its teardown also ends the hot-plug listener.
    second.disconnect(DisconnectByReceiver); // the teardown switches USB off
    EXPECT_FALSE(hotPlugListens());
    first.disconnect(DisconnectByReceiver);
    sender->stop();
}

// Holds the first arrival notice the USB manager emits at the gate, inside its
// emission and after the sessions' slots, until the gate is opened: a notice in
// progress on the hot-plug listener's thread.
class HeldNotice
{
public:
    HeldNotice()
    {
        // A direct connection runs the lambda on the emitting thread, so waiting at the gate holds
        // up the emission itself. Qt calls slots in the order they were connected, so this object
        // must be constructed after the sessions have switched USB on; otherwise their slots would
        // come after the gate.
        QObject::connect(UsbManager::Instance(), &UsbManager::UsbDeviceConnected, &m_context,
                         [this](std::string&) { gate.pass(); }, Qt::DirectConnection);
    }
    // Opening the gate here frees a listener thread still waiting when a test leaves early. The
    // members are then destroyed in reverse order: m_context goes first and drops the connection
    // while the gate still exists.
    ~HeldNotice() { gate.open(); }
    // The connected lambda holds the address of this object, so a copy would not be the one the
    // signal reaches.
    HeldNotice(const HeldNotice&) = delete;
    HeldNotice& operator=(const HeldNotice&) = delete;

    TestSupport::Gate gate;

private:
    QObject m_context;
};

// A session switching USB off while another session still uses it returns only
// once a notice being emitted has been delivered: afterwards no notice reaches
// it, and the devices it gives back stay given back.
TEST(SessionUsb, switching_off_waits_for_a_notice_in_progress)
{
    REQUIRE_FAKE_USB_DRIVER();
    FakeUsb::FakeUsbDriver driver;
    auto sender = startSender();
    LinkedSession first, second;
    connectWithDevices(first, *sender);
    connectWithDevices(second, *sender);
    ASSERT_TRUE(first.createUsbSession() && second.createUsbSession());
    first.usbEnable(true);
    second.usbEnable(true);
    ASSERT_TRUE(waitUntil(hotPlugListens));

    HeldNotice notice;
    driver.plug(7, usbDevice());
    ASSERT_TRUE(FakeUsb::announce(injectorMsg::DeviceArrived, driver.nodePath(7), UsbPaths::socketPath()));
    // The switch-off may start only when the notice is known to be inside its emission; started
    // earlier, it could finish before there was anything to wait for.
    ASSERT_TRUE(waitUntil([&] { return notice.gate.reached(); }));
    std::atomic<bool> switchedOff{false};
    // From here to join() the checks are EXPECT, not ASSERT: returning early with the thread still
    // joinable would end the program.
    std::thread switching([&] {
        second.usbEnable(false);
        switchedOff = true;
    });
    // Time for a switch-off that does not wait to finish; one that waits never does.
    EXPECT_FALSE(waitUntil([&] { return switchedOff.load(); }, std::chrono::milliseconds(500)))
        << "switched off while a notice was being emitted";
    // The gate has to be opened before join(), because the thread is waiting for the very notice
    // the gate holds.
    notice.gate.open();
    EXPECT_TRUE(waitUntil([&] { return switchedOff.load(); }));
    switching.join();
    EXPECT_EQ(held({driver.nodePath(7)}), 1) << "the first session took the device";

    first.disconnect(DisconnectByReceiver);
    second.disconnect(DisconnectByReceiver);
    sender->stop();
}

TEST(SessionUsb, a_usb_channel_made_again_takes_its_devices_back_first)
{
    REQUIRE_FAKE_USB_DRIVER();
    FakeUsb::FakeUsbDriver driver;
    std::vector<std::string> devices;
    for (int number : {5, 6}) {
        driver.plug(number, usbDevice());
        devices.push_back(driver.nodePath(number));
    }
    auto sender = startSender();
    LinkedSession session;
    connectWithDevices(session, *sender);
    // The identifier is copied as text because the first channel is gone after the remake.
    // Comparing identifiers also tells the two apart if the new object were placed at the old
    // address.
    const std::string firstId = session.createUsbSession()->getSessionId();
    session.usbEnable(true);
    ASSERT_EQ(held(devices), 2);

    Receiver::UsbSession* again = session.createUsbSession();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->getSessionId(), firstId);
    // USB being on is not carried over to the new channel: the remake gives both devices back,
    // stops the listener and starts switched off, so the caller has to enable USB again.
    EXPECT_EQ(held(devices), 0);
    EXPECT_FALSE(hotPlugListens());
    EXPECT_FALSE(again->isEnabled());
    session.usbEnable(true); // the new channel takes them
    EXPECT_EQ(held(devices), 2);
    session.disconnect(DisconnectByReceiver);
    EXPECT_EQ(held(devices), 0);
    EXPECT_FALSE(hotPlugListens());
    sender->stop();
}

TEST(SessionUsb, a_notice_after_the_link_went_is_ignored)
{
    REQUIRE_FAKE_USB_DRIVER();
    FakeUsb::FakeUsbDriver driver;
    driver.plug(9, usbDevice());
    UsbManager* manager = UsbManager::Instance();
    auto sender = startSender();
    LinkedSession session;
    connectWithDevices(session, *sender);
    Receiver::UsbSession* usb = session.createUsbSession();
    ASSERT_NE(usb, nullptr);
    // Unplugged before USB is switched on, so the enumeration takes nothing. The device comes back
    // after the disconnect, so that it is really there when the late notice names it and only the
    // state of the session can be the reason it is not taken.
    driver.unplug(9);
    session.usbEnable(true);
    session.disconnect(DisconnectBySender); // the link went: not connected, teardown done
    driver.plug(9, usbDevice());
    std::string path = driver.nodePath(9);
    // The slot is called directly to stand for a notice that was already on its way when the
    // session ended.
    session.slotUsbDeviceConnected(path);
    EXPECT_EQ(manager->CheckForDevice(path), 0);
    EXPECT_FALSE(hotPlugListens());
    sender->stop();
}

// A mixer that keeps the master line's volume in a value of the test's.
class RecordingMixer final : public ZyrAudio::IMixer
{
public:
    // The pointer is borrowed: the value must outlive the mixer, which is why the test declares it
    // first.
    explicit RecordingMixer(double* value) : m_value(value) {}
    std::int32_t setOutputDevice(ZyrAudio::AudioDevice) override { return 1; }
    std::int32_t setInputDevice(ZyrAudio::AudioDevice) override { return 1; }
    std::int32_t getVolume(ZyrAudio::MixerLine line, double* volume) override
    {
        // Only the master line exists here. Other lines answer 1 and leave the value alone, while
        // 0 reports success.
        if (line != ZyrAudio::MixerLineMaster)
            return 1;
        *volume = *m_value;
        return 0;
    }
    std::int32_t setVolume(ZyrAudio::MixerLine line, double volume) override
    {
        if (line != ZyrAudio::MixerLineMaster)
            return 1;
        *m_value = volume;
        return 0;
    }
    std::int32_t getMute(ZyrAudio::MixerLine, std::uint64_t*) override { return 1; }
    std::int32_t setMute(ZyrAudio::MixerLine, std::uint64_t) override { return 1; }
    std::int32_t setInput(ZyrAudio::MixerLine) override { return 1; }

private:
    double* m_value;
};

TEST(VolumeControl, maps_the_slider_onto_the_master_volume)
{
    double mixer = 0.5;
    const AudioTest::OwnMixer recording(std::make_shared<RecordingMixer>(&mixer));
    Receiver::VolumeControl volume;
    const struct
    {
        int slider;
        double mixer;
    } cases[] = {{0, 0.0}, {49, 49 / 99.0}, {99, 1.0}, {100, 100 / 99.0}};
    // The slider runs from 0 to 99 and is divided by 99, so 49 gives about 0.495 and 99 gives 1.0.
    // There is no clamping: 100 gives about 1.01.
    for (const auto& c : cases) {
        volume.setVolume(c.slider);
        EXPECT_DOUBLE_EQ(mixer, c.mixer) << c.slider;
    }
    // Reading back multiplies by 99 and cuts off the fraction: 0.505 gives 49.995, which becomes
    // 49 and not 50.
    mixer = 0.505;
    EXPECT_EQ(volume.getVolume(), 49);
    mixer = 1.0;
    EXPECT_EQ(volume.getVolume(), 99);
}

using SessionTest::FakeChannel;

TEST(SessionVirtualChannels, registry_announces_finds_and_removes_in_order)
{
    auto sender = startSender();
    LinkedSession session;
    connectWithDevices(session, *sender);
    {
        TestSupport::LogCapture log(2);
        // Unlike the unconnected session, which returns null, a connected one tries to build the
        // wrapper, and the missing channel surfaces as a null handle. The failed attempt leaves
        // nothing in the registry.
        EXPECT_THROW(session.createVirtualChannelSession("plugin"), IceUtil::NullHandleException);
        EXPECT_TRUE(log.contains("ERROR - VirtualChannelSession::VirtualChannelSession() Exception creating virtual "
                                 "channel session. "))
            << log.text();
    }
    EXPECT_TRUE(session.getVirtualChannels().empty());
    EXPECT_THROW(session.getVirtualChannelSession("a"), ZyrUtilities::Exception);

    struct Events
    {
        std::vector<std::string> seen;
        LinkedSession* session;
        void added(const std::string& id, const std::string& type) { seen.push_back("added " + id + " " + type); }
        void removed(const std::string& id)
        {
            // The size is read while the removal is being announced. With three channels the
            // events say 3, 2 and 1, which shows that each channel is still counted during its own
            // announcement.
            seen.push_back("removed " + id + " of " + std::to_string(session->getVirtualChannels().size()));
        }
    } events{{}, &session};
    ZyrUtils::CSlot<Events, const std::string&, const std::string&> added(&events, &Events::added);
    ZyrUtils::CSlot<Events, const std::string&> removed(&events, &Events::removed);
    ZyrUtils::Connect(session.m_virtualChannelAddedSignal, added);
    ZyrUtils::Connect(session.m_virtualChannelRemovedSignal, removed);

    auto* a = new Receiver::VirtualChannelSession("", session, new FakeChannel("a", "t1"));
    auto* b = new Receiver::VirtualChannelSession("", session, new FakeChannel("b", "t2"));
    // The same id as the first channel, on purpose: the registry accepts duplicates, and a lookup
    // returns the one added first.
    auto* a2 = new Receiver::VirtualChannelSession("", session, new FakeChannel("a", "t3"));
    EXPECT_FALSE(Receiver::VirtualChannelSession::isSupported());
    EXPECT_FALSE(a->isEnabled());
    a->enable(true);
    EXPECT_TRUE(a->isEnabled());
    // From here on the session owns the channels and deletes them at teardown, so the test does
    // not.
    session.addVirtualChannelSession(a);
    session.addVirtualChannelSession(b);
    session.addVirtualChannelSession(a2);
    EXPECT_EQ(session.getVirtualChannelSession("a"), a);
    std::vector<Receiver::VirtualChannelSession*> copy = session.getVirtualChannels();
    copy.clear();
    EXPECT_EQ(session.getVirtualChannels().size(), 3u);

    // Each removal is announced while its channel is still listed, in list order.
    session.disconnect(DisconnectByReceiver);
    EXPECT_EQ(events.seen, (std::vector<std::string>{"added a t1", "added b t2", "added a t3", "removed a of 3",
                                                     "removed b of 2", "removed a of 1"}));
    EXPECT_TRUE(session.getVirtualChannels().empty());
    sender->stop();
}

TEST(SessionVirtualChannels, a_failed_removal_announcement_leaves_only_live_channels_listed)
{
    LinkedSession session;
    // The listener refuses the second announcement once.
    SessionTest::RemovalRefuser refuser(2);
    ZyrUtils::CSlot<SessionTest::RemovalRefuser, const std::string&> removed(&refuser,
                                                                            &SessionTest::RemovalRefuser::removed);
    ZyrUtils::Connect(session.m_virtualChannelRemovedSignal, removed);
    TestSupport::LogCapture log;
    auto* a = new Receiver::VirtualChannelSession("", session, new FakeChannel("a", "t1"));
    auto* b = new Receiver::VirtualChannelSession("", session, new FakeChannel("b", "t2"));
    auto* c = new Receiver::VirtualChannelSession("", session, new FakeChannel("c", "t3"));
    for (Receiver::VirtualChannelSession* channel : {a, b, c})
        session.addVirtualChannelSession(channel);

    // The exception from the listener reaches the caller and stops the teardown at the second
    // channel. This session was never connected; destroyAllSessions() works on the registry all
    // the same.
    EXPECT_THROW(session.destroyAllSessions(), std::runtime_error);
    // The first channel is gone and no longer listed; the refused one and the
    // one after it are still there, each once.
    EXPECT_EQ(session.getVirtualChannels(), (std::vector<Receiver::VirtualChannelSession*>{b, c}));
    EXPECT_EQ(session.getVirtualChannelSession("b"), b);

    // A second teardown removes exactly those (a deleted channel left in the
    // list would be announced and deleted again).
    session.destroyAllSessions();
    EXPECT_TRUE(session.getVirtualChannels().empty());
    // Four announcements in all: the first teardown makes one for a and the refused one for b, the
    // second makes one each for b and c. A fifth would mean that a channel had been announced
    // after it was removed.
    EXPECT_EQ(refuser.calls, 4);
}

} // namespace
