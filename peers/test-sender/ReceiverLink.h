#pragma once

#include "CallLog.h"
#include "CallWindow.h"

#include <IReceiverIntf.h>

#include <chrono>
#include <cstddef>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TestPeer {

// One update inside a frame: an image rectangle (putImageUpdate, or putImage when
// asStructure is set) or a copy (putCopy, from srcX/srcY).
struct ImageUpdate
{
    enum Kind { Image, Copy };
    Kind kind = Image;
    ZyrCodec::ImageCodec codec = ZyrCodec::CodecRaw;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    Ice::ByteSeq data;
    bool asStructure = false;
    int srcX = 0;
    int srcY = 0;
};

// A whole frame's updates, shared read-only between its maker and the pushes.
typedef std::shared_ptr<const std::vector<ImageUpdate>> ImageFrame;

// The sender's link to the receiver's Receiver::IReceiverIntf: the proxy the
// receiver registered (by identity over its own connection, or as a proxy), and
// every push the sender makes on it. Every push is made of two-way calls, so
// when it returns the receiver has dispatched them; a frame's calls go out
// without waiting for each other's answers (at most kCallsInFlight unanswered),
// in order on the one connection, which the receiver dispatches in order. With
// oneway updates (setOnewayUpdates), a frame's image and copy updates go out as
// one-way calls back to back instead, each as soon as the last is written, as a
// sender may send them; the frame's begin and end stay two-way. The
// send operations put their calls into a CallWindow of the caller's and return
// without waiting for the window's older calls: the frame pump sends frame
// after frame that way. A push or send without a registered receiver throws
// std::runtime_error, and Ice failures reach the caller (a frame's first, once
// all its calls are answered; through the window's finish for sends).
// Thread-safe: the register calls come from dispatch threads, pushes from the
// test's thread or the frame pump.
class ReceiverLink final
{
public:
    // A frame's calls sent and not yet answered, at most.
    static constexpr std::size_t kCallsInFlight = 8;

    explicit ReceiverLink(CallLog& log);
    ReceiverLink(const ReceiverLink&) = delete;
    ReceiverLink& operator=(const ReceiverLink&) = delete;

    void setReceiver(const Receiver::IReceiverIntfPrx& receiver);
    // Before the first push.
    void setOnewayUpdates(bool oneway);
    Receiver::IReceiverIntfPrx receiver() const;
    bool hasReceiver() const;
    bool waitForReceiver(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    void clear();

    // beginImageUpdate, the updates in order, endImageUpdate(number of updates).
    void pushFrame(const std::vector<ImageUpdate>& updates);
    // The same calls into `window`; "Push.frame" is logged when the frame's end
    // is answered and no call of the window has failed.
    void sendFrame(const std::vector<ImageUpdate>& updates, CallWindow& window);
    void sendCursorPosition(short x, short y, CallWindow& window);
    void sendSync(CallWindow& window);
    void pushCursorShape(const Cursors::ICursorShapeData& shape);
    void pushCursorPosition(short x, short y);
    void pushResolution(int width, int height);
    void pushFloorOwner(bool isFloorOwner);
    void pushLensEnable();
    void pushLensDisable();
    void pushLensViewport(const Sender::IIceLensViewport& viewport);
    void pushSync();
    void pushReconnect(const std::string& reconnectInfo);
    void pushDisconnect();
    void probePutImageUpdate();
    std::string askHostName();
    // The answers of one getPamResponse call.
    Ice::StringSeq askPam(const Receiver::IReceiverIntfPrx& receiver, const Receiver::PamMessageSequence& messages);

private:
    Receiver::IReceiverIntfPrx require() const;

    CallLog& m_log;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_registered;
    Receiver::IReceiverIntfPrx m_receiver;
    bool m_onewayUpdates = false;
};

} // namespace TestPeer
