#pragma once

#include "CallLog.h"
#include "FramePump.h"
#include "FrameSource.h"
#include "ReceiverLink.h"
#include "SenderDeviceFactory.h"
#include "SenderParts.h"
#include "SenderScript.h"
#include "SenderState.h"

#include <Ice/Communicator.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TestPeer {

// How a TestSender listens and paces itself.
struct SenderOptions
{
    std::string host = "127.0.0.1";
    int port = 0;         // 0: a free port, see port()
    bool answerRequests = false;  // answer image-update requests with frames
    double fps = 10;          // at most this many answered frames a second
    int syncPulseMs = 0;      // sync pulses to the receiver; 0 for none
    bool animateCursor = false; // with answered frames: an arrow pointer moving in a loop
    std::size_t pumpHeap = 0;   // with answered frames: heap the pump makes ready first (FramePump)
    std::vector<std::string> properties; // further Ice properties, "Name=Value"
    // TLS records gathered into large sends (GatheringSocketBio), with the
    // receiver's own context (TlsLinkContext) and its peeking reads; false:
    // IceSSL's own context, one send a record. The bytes on the wire are the same.
    bool gatherWrites = true;
    // With answered frames: each frame as one-row RAW strips, its updates sent
    // one-way and back to back (FrameSource::setBandRows, ReceiverLink::setOnewayUpdates).
    bool onewayStrips = false;
};

// A loopback stand-in for the remote sender, run in-process by tests and by the
// test-sender program. It listens on an ssl endpoint with anonymous
// Diffie-Hellman (as receivers expect senders to), serves the security service as
// "SenderImpl" with the main, display, codec and lens interfaces and a device
// factory per connect behind it, answers as its SenderScript says, records every
// call in its CallLog and pushes frames, cursors, resolution changes, lens events
// and reconnect or disconnect requests to the receiver that registered with it.
//
// Threads: construct, start, stop and destroy on one thread; everything else may
// be called from any thread. The sender's own communicator dispatches the
// receiver's calls on its server pool; the frame pump (SenderOptions::answerRequests)
// runs on a thread of its own.
class TestSender final
{
public:
    explicit TestSender(const SenderOptions& options = SenderOptions(), const SenderScript& script = SenderScript());
    ~TestSender();
    TestSender(const TestSender&) = delete;
    TestSender& operator=(const TestSender&) = delete;

    // Makes the communicator and the adapter, registers the servants and starts
    // listening; throws what Ice throws (an address in use, for one).
    void start();
    // Stops the pump, the adapter, the PAM conversations, the device factories and
    // the communicator, in that order. Idempotent; never throws.
    void stop();

    int port() const;
    // "ssl -h HOST -p PORT", and the security service's proxy text on it.
    std::string endpoint() const;
    std::string securityProxyString() const;
    Ice::CommunicatorPtr communicator() const;

    // The script; setScript also resets the display size to the script's.
    SenderScript script() const;
    void setScript(const SenderScript& script);
    void updateScript(const std::function<void(SenderScript&)>& change);
    // What the receiver has set (codec, quality, experience mode, sync time-out...).
    ReceiverSettings settings() const;
    int displayWidth() const;
    int displayHeight() const;

    CallLog& log() { return m_state.log; }
    ReceiverLink& receiver() { return m_link; }
    FrameSource& frames() { return m_frames; }

    // One frame of the test pattern (RAW bands) at the current display size.
    void pushPatternFrame();
    // Changes the display size and tells the receiver (changeDisplayResolution).
    void changeResolution(int width, int height);

    // The device factory handed out last (null before any getSenderDeviceFactory).
    SenderDeviceFactoryPtr deviceFactory() const;

private:
    void onUpdateRequested(bool fullUpdate);
    ZyrCore::SenderSessionIceIntfPrx newDeviceFactory();
    ImageFrame makeFrame();
    // After each frame sent: the arrow shape once per receiver (answered before
    // anything more is sent), then its position into the pump's window.
    void moveCursor(CallWindow& calls);
    void addServant(const Ice::ObjectPtr& servant, const char* identity);

    const SenderOptions m_options;
    SenderState m_state;
    ReceiverLink m_link;
    FrameSource m_frames;
    std::unique_ptr<SenderParts> m_parts;
    std::unique_ptr<FramePump> m_pump;
    Ice::CommunicatorPtr m_communicator;
    Ice::ObjectAdapterPtr m_adapter;
    int m_port = 0;
    Receiver::IReceiverIntfPrx m_cursorShown; // the receiver that has the arrow (pump thread only)
    int m_cursorStep = 0;
    mutable std::mutex m_factoriesMutex;
    std::vector<SenderDeviceFactoryPtr> m_factories;
};

} // namespace TestPeer
