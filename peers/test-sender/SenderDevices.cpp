/*
 * Links the sender's devices to their Ice servants in both directions. A call from the receiver
 * lands in a servant, which turns its arguments into text, writes them through the session's
 * record and, where the operation has a result, answers with a fixed value or the clipboard data
 * on offer. The other way, a device method calls the receiver's half through peer() and records
 * the call once it has returned. Each create makes the device first and then installs a servant
 * that points back to it.
 */
#include "SenderDevices.h"

#include "DeviceSessionIceImpl.h"

#include <KeybdMouseSessionIceIntf.h>
#include <NullPhysicalDeviceSessionIceIntf.h>
#include <NullVirtualDeviceSessionIceIntf.h>
#include <PhysicalAudioDeviceSessionIceIntf.h>
#include <PhysicalUsbDeviceSessionIceIntf.h>
#include <VirtualAudioDeviceSessionIceIntf.h>
#include <VirtualUsbDeviceSessionIceIntf.h>

namespace TestPeer {

namespace {

std::string text(bool value)
{
    return value ? "true" : "false";
}

// Used for calls in both directions, so a format sent and a format received compare as equal text:
// 2 channels, 16 bits and 48000 samples per second give "2,16,48000".
std::string format(short channels, short bitsPerSample, int samplesPerSec)
{
    return std::to_string(channels) + "," + std::to_string(bitsPerSample) + "," + std::to_string(samplesPerSec);
}

// Each servant keeps a plain pointer to its session, which its base's session
// handle keeps alive.

class NullServant final : public virtual ZyrCore::NullVirtualDeviceSessionIceIntf,
                          private ZyrCore::DeviceSessionIceImpl
{
public:
    // m_session is used unchecked, so session must not be null; create passes the device it has
    // just made.
    explicit NullServant(SenderDeviceSession* session) : DeviceSessionIceImpl(session), m_session(session) {}
    void helloWorld(const Ice::Current&) override { m_session->record("helloWorld"); }

private:
    SenderDeviceSession* m_session;
};

class KeybdMouseServant final : public virtual ZyrKeybdMouse::KeybdMouseSessionIceIntf,
                                private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit KeybdMouseServant(SenderDeviceSession* session) : DeviceSessionIceImpl(session), m_session(session) {}

    void handleKeyEvent(const ZyrKeybdMouse::IKeyInputEvent& event, const Ice::Current&) override
    {
        // Fields are logged as plain numbers, not names: type 1, valueType 0 and value 65 off the
        // keypad give "type=1 valueType=0 value=65 keypad=false".
        m_session->record("handleKeyEvent", "type=" + std::to_string(event.type) +
                                                " valueType=" + std::to_string(event.valueType) +
                                                " value=" + std::to_string(event.value) +
                                                " keypad=" + text(event.keypad));
    }
    void handleMouseEvent(const ZyrKeybdMouse::IMouseInputEvent& event, const Ice::Current&) override
    {
        m_session->record("handleMouseEvent", "type=" + std::to_string(event.type) + " x=" + std::to_string(event.x) +
                                                  " y=" + std::to_string(event.y) +
                                                  " button=" + std::to_string(event.button));
    }
    void handleWheelEvent(const ZyrKeybdMouse::IWheelInputEvent& event, const Ice::Current&) override
    {
        m_session->record("handleWheelEvent", "x=" + std::to_string(event.x) + " y=" + std::to_string(event.y) +
                                                  " delta=" + std::to_string(event.delta));
    }
    void setCapsLockState(bool state, const Ice::Current&) override { m_session->record("setCapsLockState", text(state)); }
    void setNumLockState(bool state, const Ice::Current&) override { m_session->record("setNumLockState", text(state)); }
    void setScrollLockState(bool state, const Ice::Current&) override
    {
        m_session->record("setScrollLockState", text(state));
    }
    void setMouseSync(bool sync, const Ice::Current&) override { m_session->record("setMouseSync", text(sync)); }
    bool isOnewayMouseMoveSupported(const Ice::Current&) override
    {
        m_session->record("isOnewayMouseMoveSupported", "true");
        return true;
    }
    bool isRelativeMouseMoveSupported(const Ice::Current&) override
    {
        m_session->record("isRelativeMouseMoveSupported", "false");
        return false;
    }

private:
    SenderDeviceSession* m_session;
};

class SpeakerServant final : public virtual ZyrAudio::VirtualAudioDeviceSessionIceIntf,
                             private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit SpeakerServant(SenderDeviceSession* session) : DeviceSessionIceImpl(session), m_session(session) {}
    void setRecorderFormat(Ice::Short channels, Ice::Short bitsPerSample, Ice::Int samplesPerSec,
                           const Ice::Current&) override
    {
        m_session->record("setRecorderFormat", format(channels, bitsPerSample, samplesPerSec));
    }

private:
    SenderDeviceSession* m_session;
};

class MicServant final : public virtual ZyrAudio::PhysicalAudioDeviceSessionIceIntf,
                         private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit MicServant(SenderDeviceSession* session) : DeviceSessionIceImpl(session), m_session(session) {}
    void openStream(Ice::Short channels, Ice::Short bitsPerSample, Ice::Int samplesPerSec, const Ice::Current&) override
    {
        m_session->record("openStream", format(channels, bitsPerSample, samplesPerSec));
    }
    void startStream(const Ice::Current&) override { m_session->record("startStream"); }
    void appendToStream(const Ice::ByteSeq& packet, const Ice::Current&) override
    {
        // The packet goes into the entry's bytes and the argument text stays empty, so a test can
        // compare the audio byte for byte.
        m_session->record("appendToStream", std::string(), packet);
    }
    void setStreamFormat(Ice::Short channels, Ice::Short bitsPerSample, Ice::Int samplesPerSec,
                         const Ice::Current&) override
    {
        m_session->record("setStreamFormat", format(channels, bitsPerSample, samplesPerSec));
    }
    void pauseStream(const Ice::Current&) override { m_session->record("pauseStream"); }
    void closeStream(const Ice::Current&) override { m_session->record("closeStream"); }
    void setStreamVolume(Ice::Double volume, const Ice::Current&) override
    {
        // std::to_string writes six decimals: 0.5 becomes "0.500000", and two levels that differ
        // by less than the last decimal may log alike.
        m_session->record("setStreamVolume", std::to_string(volume));
    }

private:
    SenderDeviceSession* m_session;
};

class ClipboardServant final : public virtual ZyrClipboard::ClipboardDeviceSessionIceIntf,
                               private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit ClipboardServant(SenderClipboardDevice* session) : DeviceSessionIceImpl(session), m_session(session) {}

    void setClipboardTypes(const Ice::StringSeq& types, const Ice::Current&) override
    {
        std::string list;
        // The comma is added when something is already in the list, so there is none at the front:
        // "text" and "html" give "text,html", and no types at all give an empty argument.
        for (const std::string& type : types)
            list += (list.empty() ? "" : ",") + type;
        m_session->record("setClipboardTypes", list);
    }
    void selectClipboardType(const ZyrClipboard::ClipboardTypeInfo& typeInfo, const Ice::Current&) override
    {
        m_session->record("selectClipboardType", typeInfo.type);
    }
    void getClipboardData_async(const ZyrClipboard::AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr& callback,
                                const Ice::Current&) override
    {
        // One copy serves both the log and the answer, so the recorded size matches the bytes sent
        // even if a test replaces the offer in between.
        const ZyrClipboard::ClipboardData data = m_session->offeredData();
        m_session->record("getClipboardData", std::to_string(data.bytes.size()));
        callback->ice_response(data);
    }
    void setClipboardFormatFilterString(const std::string& filter, const Ice::Current&) override
    {
        m_session->record("setClipboardFormatFilterString", filter);
    }
    void setClipboardChunkSize(Ice::Int chunkSize, const Ice::Current&) override
    {
        m_session->record("setClipboardChunkSize", std::to_string(chunkSize));
    }
    void getInterfaceVersion(Ice::Int& version, const Ice::Current&) override
    {
        version = 1;
        m_session->record("getInterfaceVersion", "1");
    }
    void setClipboardData(const ZyrClipboard::ClipboardData& data, const Ice::Current&) override
    {
        // The two numbers are fields the receiver filled in, not measured here; the actual payload
        // is kept beside them, so a test can check one against the other.
        m_session->record("setClipboardData",
                          "size=" + std::to_string(data.size) + " remaining=" + std::to_string(data.remaining),
                          data.bytes);
    }

private:
    SenderClipboardDevice* m_session;
};

class UsbServant final : public virtual ZyrUsb::VirtualUsbDeviceSessionIceIntf, private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit UsbServant(SenderDeviceSession* session) : DeviceSessionIceImpl(session), m_session(session) {}
    void SendMsg(const Ice::ByteSeq& message, const Ice::Current&) override
    {
        m_session->record("SendMsg", std::string(), message);
    }

private:
    SenderDeviceSession* m_session;
};

} // namespace

SenderNullDevicePtr SenderNullDevice::create(const Ice::CommunicatorPtr& communicator,
                                             const Ice::ObjectAdapterPtr& adapter, CallLog& log)
{
    // The new device is held by a handle before its raw pointer goes to the servant. Ice counts
    // references inside the object, and with none held the first temporary handle to be released
    // would delete it. The other create functions here keep the same order.
    SenderNullDevicePtr device = new SenderNullDevice(communicator, adapter, log, "Null");
    device->setServant(new NullServant(device.get()));
    return device;
}

void SenderNullDevice::helloReceiver()
{
    // peer() throws std::runtime_error while the session is unpaired, and a failed remote call
    // throws too. Both skip the record below, so a logged helloReceiver stands for a call that
    // returned.
    peer<ZyrCore::NullPhysicalDeviceSessionIceIntfPrx>()->helloWorld();
    record("helloReceiver");
}

SenderKeybdMouseDevicePtr SenderKeybdMouseDevice::create(const Ice::CommunicatorPtr& communicator,
                                                         const Ice::ObjectAdapterPtr& adapter, CallLog& log)
{
    SenderKeybdMouseDevicePtr device = new SenderKeybdMouseDevice(communicator, adapter, log, "KeybdMouse");
    device->setServant(new KeybdMouseServant(device.get()));
    return device;
}

SenderSpeakerDevicePtr SenderSpeakerDevice::create(const Ice::CommunicatorPtr& communicator,
                                                   const Ice::ObjectAdapterPtr& adapter, CallLog& log)
{
    SenderSpeakerDevicePtr device = new SenderSpeakerDevice(communicator, adapter, log, "Speaker");
    device->setServant(new SpeakerServant(device.get()));
    return device;
}

// The two halves implement opposite interfaces: the receiver's is addressed as the physical audio
// device, while this side's servant is the virtual one. The stream methods below follow the same
// pattern of calling first and recording after.
void SenderSpeakerDevice::openStream(short channels, short bitsPerSample, int samplesPerSec)
{
    peer<ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx>()->openStream(channels, bitsPerSample, samplesPerSec);
    // The "push." part separates calls sent from calls received: this one is logged as
    // "Speaker.push.openStream", while a setRecorderFormat arriving from the receiver is
    // "Speaker.setRecorderFormat".
    record("push.openStream", format(channels, bitsPerSample, samplesPerSec));
}

void SenderSpeakerDevice::startStream()
{
    peer<ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx>()->startStream();
    record("push.startStream");
}

void SenderSpeakerDevice::sendAudio(const Ice::ByteSeq& packet)
{
    // No stream state is checked on this side: the packet goes out whole whether or not openStream
    // or startStream came first, so the order of calls is up to the test.
    peer<ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx>()->appendToStream(packet);
    record("push.appendToStream", std::string(), packet);
}

void SenderSpeakerDevice::setStreamFormat(short channels, short bitsPerSample, int samplesPerSec)
{
    peer<ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx>()->setStreamFormat(channels, bitsPerSample, samplesPerSec);
    record("push.setStreamFormat", format(channels, bitsPerSample, samplesPerSec));
}

void SenderSpeakerDevice::pauseStream()
{
    peer<ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx>()->pauseStream();
    record("push.pauseStream");
}

void SenderSpeakerDevice::closeStream()
{
    peer<ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx>()->closeStream();
    record("push.closeStream");
}

void SenderSpeakerDevice::setStreamVolume(double volume)
{
    peer<ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx>()->setStreamVolume(volume);
    record("push.setStreamVolume", std::to_string(volume));
}

SenderMicDevicePtr SenderMicDevice::create(const Ice::CommunicatorPtr& communicator,
                                           const Ice::ObjectAdapterPtr& adapter, CallLog& log)
{
    SenderMicDevicePtr device = new SenderMicDevice(communicator, adapter, log, "Mic");
    device->setServant(new MicServant(device.get()));
    return device;
}

void SenderMicDevice::setRecorderFormat(short channels, short bitsPerSample, int samplesPerSec)
{
    // The roles are swapped compared with the speaker: here the receiver's half is the virtual
    // audio device and this side's servant the physical one.
    peer<ZyrAudio::VirtualAudioDeviceSessionIceIntfPrx>()->setRecorderFormat(channels, bitsPerSample, samplesPerSec);
    record("push.setRecorderFormat", format(channels, bitsPerSample, samplesPerSec));
}

SenderClipboardDevicePtr SenderClipboardDevice::create(const Ice::CommunicatorPtr& communicator,
                                                       const Ice::ObjectAdapterPtr& adapter, CallLog& log)
{
    SenderClipboardDevicePtr device = new SenderClipboardDevice(communicator, adapter, log, "Clipboard");
    device->setServant(new ClipboardServant(device.get()));
    return device;
}

void SenderClipboardDevice::offerData(const ZyrClipboard::ClipboardData& data)
{
    // A test may replace the offer while a dispatch thread reads it for getClipboardData. This
    // m_mutex is a std::mutex, not the recursive one the base class locks, so a thread that holds
    // it must not call offeredData.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_offered = data;
}

ZyrClipboard::ClipboardData SenderClipboardDevice::offeredData() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The copy is made before the lock is released, so the caller's data can't change under it and
    // the reply is sent without holding the mutex.
    return m_offered;
}

void SenderClipboardDevice::announceTypes(const Ice::StringSeq& types)
{
    peer<ZyrClipboard::ClipboardDeviceSessionIceIntfPrx>()->setClipboardTypes(types);
    // Logs how many types were sent, not their names as the incoming setClipboardTypes does:
    // announcing two types gives "2".
    record("push.setClipboardTypes", std::to_string(types.size()));
}

void SenderClipboardDevice::selectType(const std::string& type)
{
    ZyrClipboard::ClipboardTypeInfo info;
    info.type = type;
    info.reserved = 0;
    peer<ZyrClipboard::ClipboardDeviceSessionIceIntfPrx>()->selectClipboardType(info);
    record("push.selectClipboardType", type);
}

ZyrClipboard::ClipboardData SenderClipboardDevice::fetchData()
{
    ZyrClipboard::ClipboardData data;
    // Fills data through the out parameter. If the call throws, nothing is logged and the caller
    // gets the exception rather than an empty result.
    peer<ZyrClipboard::ClipboardDeviceSessionIceIntfPrx>()->getClipboardData(data);
    record("push.getClipboardData", std::to_string(data.bytes.size()), data.bytes);
    return data;
}

void SenderClipboardDevice::sendData(const ZyrClipboard::ClipboardData& data)
{
    peer<ZyrClipboard::ClipboardDeviceSessionIceIntfPrx>()->setClipboardData(data);
    // The text shows the number of bytes present, not the size field the caller set: a chunk
    // holding 10 bytes gives "10" whatever data.size says.
    record("push.setClipboardData", std::to_string(data.bytes.size()), data.bytes);
}

SenderUsbDevicePtr SenderUsbDevice::create(const Ice::CommunicatorPtr& communicator,
                                           const Ice::ObjectAdapterPtr& adapter, CallLog& log)
{
    SenderUsbDevicePtr device = new SenderUsbDevice(communicator, adapter, log, "Usb");
    device->setServant(new UsbServant(device.get()));
    return device;
}

void SenderUsbDevice::sendMessage(const Ice::ByteSeq& message)
{
    // As with audio, the two halves use opposite interfaces: the receiver's is the physical USB
    // one, this side's servant the virtual one.
    peer<ZyrUsb::PhysicalUsbDeviceSessionIceIntfPrx>()->SendMsg(message);
    record("push.SendMsg", std::string(), message);
}

} // namespace TestPeer
