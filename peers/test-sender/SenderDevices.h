#pragma once

#include "SenderDeviceSession.h"

#include <ClipboardSessionIceIntf.h>

#include <mutex>

namespace TestPeer {

// The sender's halves of the device channels, one class each; every one records
// what the receiver calls on it (SenderDeviceSession::record) and is made with its
// servant by create(communicator, adapter, log). Threads as SenderDeviceSession.

// Null device ("Null"): records helloWorld; greets the receiver's half.
class SenderNullDevice final : public SenderDeviceSession
{
public:
    static IceUtil::Handle<SenderNullDevice> create(const Ice::CommunicatorPtr& communicator,
                                                    const Ice::ObjectAdapterPtr& adapter, CallLog& log);
    void helloReceiver();

private:
    using SenderDeviceSession::SenderDeviceSession;
};

// Keyboard and mouse ("KeybdMouse"): records every key, mouse, wheel, lock-state
// and sync call; answers one-way mouse moves supported, relative moves not.
class SenderKeybdMouseDevice final : public SenderDeviceSession
{
public:
    static IceUtil::Handle<SenderKeybdMouseDevice> create(const Ice::CommunicatorPtr& communicator,
                                                          const Ice::ObjectAdapterPtr& adapter, CallLog& log);

private:
    using SenderDeviceSession::SenderDeviceSession;
};

// The sender's audio capture, the receiver's speakers ("Speaker"): records
// setRecorderFormat; streams audio to the receiver's player.
class SenderSpeakerDevice final : public SenderDeviceSession
{
public:
    static IceUtil::Handle<SenderSpeakerDevice> create(const Ice::CommunicatorPtr& communicator,
                                                       const Ice::ObjectAdapterPtr& adapter, CallLog& log);
    void openStream(short channels, short bitsPerSample, int samplesPerSec);
    void startStream();
    void sendAudio(const Ice::ByteSeq& packet);
    void setStreamFormat(short channels, short bitsPerSample, int samplesPerSec);
    void pauseStream();
    void closeStream();
    void setStreamVolume(double volume);

private:
    using SenderDeviceSession::SenderDeviceSession;
};

// The sender's microphone input, fed by the receiver's microphone ("Mic"):
// records the stream calls (packets with their bytes); asks the receiver for a
// recording format.
class SenderMicDevice final : public SenderDeviceSession
{
public:
    static IceUtil::Handle<SenderMicDevice> create(const Ice::CommunicatorPtr& communicator,
                                                   const Ice::ObjectAdapterPtr& adapter, CallLog& log);
    void setRecorderFormat(short channels, short bitsPerSample, int samplesPerSec);

private:
    using SenderDeviceSession::SenderDeviceSession;
};

// Clipboard ("Clipboard"): records the receiver's announcements, selections,
// filter, chunk size and data (setClipboardData with its bytes); answers
// getClipboardData with the data a test offers (empty until then) and interface
// version 1; sends announcements, selections and data to the receiver.
class SenderClipboardDevice final : public SenderDeviceSession
{
public:
    static IceUtil::Handle<SenderClipboardDevice> create(const Ice::CommunicatorPtr& communicator,
                                                         const Ice::ObjectAdapterPtr& adapter, CallLog& log);
    void offerData(const ZyrClipboard::ClipboardData& data);
    ZyrClipboard::ClipboardData offeredData() const;

    void announceTypes(const Ice::StringSeq& types);
    void selectType(const std::string& type);
    ZyrClipboard::ClipboardData fetchData();
    void sendData(const ZyrClipboard::ClipboardData& data);

private:
    using SenderDeviceSession::SenderDeviceSession;
    mutable std::mutex m_mutex;
    ZyrClipboard::ClipboardData m_offered{0, Ice::ByteSeq(), 0};
};

// USB ("Usb"): records the receiver's USB messages with their bytes; sends USB
// messages to the receiver's half.
class SenderUsbDevice final : public SenderDeviceSession
{
public:
    static IceUtil::Handle<SenderUsbDevice> create(const Ice::CommunicatorPtr& communicator,
                                                   const Ice::ObjectAdapterPtr& adapter, CallLog& log);
    void sendMessage(const Ice::ByteSeq& message);

private:
    using SenderDeviceSession::SenderDeviceSession;
};

typedef IceUtil::Handle<SenderNullDevice> SenderNullDevicePtr;
typedef IceUtil::Handle<SenderKeybdMouseDevice> SenderKeybdMouseDevicePtr;
typedef IceUtil::Handle<SenderSpeakerDevice> SenderSpeakerDevicePtr;
typedef IceUtil::Handle<SenderMicDevice> SenderMicDevicePtr;
typedef IceUtil::Handle<SenderClipboardDevice> SenderClipboardDevicePtr;
typedef IceUtil::Handle<SenderUsbDevice> SenderUsbDevicePtr;

} // namespace TestPeer
