/*
 * Holds the one registered receiver proxy and makes the sender's calls on it. The mutex covers
 * only the proxy and the one-way flag: each operation copies the proxy out and calls without the
 * lock, so a slow receiver does not block a registration. Single pushes wait for their answer and,
 * where they log, do so afterwards, so a failed push leaves no line. Frames go through a
 * CallWindow instead, which collects the pending answers; pushFrame owns one for a single frame,
 * while the send operations share the caller's.
 */
#include "ReceiverLink.h"

#include <ImageBytes.h>

#include <stdexcept>

namespace TestPeer {

ReceiverLink::ReceiverLink(CallLog& log) : m_log(log) {}

void ReceiverLink::setReceiver(const Receiver::IReceiverIntfPrx& receiver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A proxy the receiver hands over may be set to one-way, which could not bring back results
    // such as getHostName's, so it is turned into a two-way one. Null is stored as it is.
    m_receiver = receiver ? receiver->ice_twoway() : receiver;
    m_registered.notify_all();
}

void ReceiverLink::setOnewayUpdates(bool oneway)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onewayUpdates = oneway;
}

Receiver::IReceiverIntfPrx ReceiverLink::receiver() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_receiver;
}

bool ReceiverLink::hasReceiver() const
{
    // A snapshot: another thread may register or clear a receiver right after.
    return receiver() != 0;
}

bool ReceiverLink::waitForReceiver(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is tested before sleeping and after each wake-up, so a receiver registered
    // earlier returns true at once and a stray wake-up does not end the wait. False means the time
    // ran out.
    return m_registered.wait_for(lock, timeout, [this] { return m_receiver != 0; });
}

void ReceiverLink::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nobody is notified, as waiters look only for a receiver being present. A call already under
    // way keeps its own copy of the proxy.
    m_receiver = 0;
}

Receiver::IReceiverIntfPrx ReceiverLink::require() const
{
    // Fetched once and then tested, so a clear on another thread cannot slip in between the test
    // and the use.
    const Receiver::IReceiverIntfPrx proxy = receiver();
    if (!proxy)
        throw std::runtime_error("no receiver is registered at the test sender");
    return proxy;
}

void ReceiverLink::pushFrame(const std::vector<ImageUpdate>& updates)
{
    CallWindow calls(kCallsInFlight);
    sendFrame(updates, calls);
    // Waits for the answers still open, and is where a failed call of the frame reaches the
    // caller.
    calls.finish();
}

void ReceiverLink::sendFrame(const std::vector<ImageUpdate>& updates, CallWindow& calls)
{
    // One proxy serves the whole frame, so a receiver registered meanwhile does not get a frame
    // without its beginning.
    const Receiver::IReceiverIntfPrx proxy = require();
    bool oneway;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Read once, so all updates of a frame go out the same way.
        oneway = m_onewayUpdates;
    }
    // One-way calls back to back: each returns once it is written.
    const Receiver::IReceiverIntfPrx once =
        Receiver::IReceiverIntfPrx::uncheckedCast(proxy->ice_oneway());
    // The begin_ call sends without waiting for the answer; the matching end_ call, run from the
    // window, collects it and throws if the call failed. The lambda holds copies of the proxy and
    // the pending result because both must live until then.
    const Ice::AsyncResultPtr begun = proxy->begin_beginImageUpdate();
    calls.add([proxy, begun] { proxy->end_beginImageUpdate(begun); });
    for (const ImageUpdate& update : updates) {
        // The calls below carry coordinates as signed 16-bit values, so they arrive unchanged only
        // up to 32767.
        const Ice::Short x = static_cast<Ice::Short>(update.x);
        const Ice::Short y = static_cast<Ice::Short>(update.y);
        const Ice::Short width = static_cast<Ice::Short>(update.width);
        const Ice::Short height = static_cast<Ice::Short>(update.height);
        if (update.kind == ImageUpdate::Copy) {
            const Ice::Short srcX = static_cast<Ice::Short>(update.srcX);
            const Ice::Short srcY = static_cast<Ice::Short>(update.srcY);
            // A one-way call has no answer, so nothing goes into the window for it.
            if (oneway) {
                once->putCopy(x, y, width, height, srcX, srcY);
                continue;
            }
            const Ice::AsyncResultPtr copied =
                proxy->begin_putCopy(x, y, width, height, srcX, srcY);
            calls.add([proxy, copied] { proxy->end_putCopy(copied); });
        } else if (update.asStructure) {
            Imagery::IImage image;
            image.codec = update.codec;
            image.x = update.x;
            image.y = update.y;
            image.width = update.width;
            image.height = update.height;
            image.bitsPerPixel = 32;
            image.data = update.data;
            if (oneway) {
                once->putImage(image);
                continue;
            }
            const Ice::AsyncResultPtr put = proxy->begin_putImage(image);
            calls.add([proxy, put] { proxy->end_putImage(put); });
        } else {
            if (oneway) {
                once->putImageUpdate(update.codec, x, y, width, height,
                                     Imagery::bytesOf(update.data));
                continue;
            }
            const Ice::AsyncResultPtr put = proxy->begin_putImageUpdate(
                update.codec, x, y, width, height, Imagery::bytesOf(update.data));
            calls.add([proxy, put] { proxy->end_putImageUpdate(put); });
        }
    }
    // The count covers the updates only: a frame of 3 updates makes 5 calls and ends with
    // endImageUpdate(3).
    const Ice::AsyncResultPtr ended = proxy->begin_endImageUpdate(static_cast<Ice::Int>(updates.size()));
    // Copied because the completion may run after sendFrame has returned, when the caller's vector
    // may be gone. The window is captured by pointer, so it must outlive its completions.
    const std::size_t count = updates.size();
    CallWindow* window = &calls;
    calls.add([this, proxy, ended, count, window] {
        // Comes before the log line, so a failed end throws and logs nothing.
        proxy->end_endImageUpdate(ended);
        if (!window->failed())
            m_log.add("Push.frame", std::to_string(count) + " updates");
    });
}

void ReceiverLink::sendCursorPosition(short x, short y, CallWindow& calls)
{
    const Receiver::IReceiverIntfPrx proxy = require();
    const Ice::AsyncResultPtr moved = proxy->begin_setCursorPosition(x, y);
    calls.add([proxy, moved] { proxy->end_setCursorPosition(moved); });
}

void ReceiverLink::sendSync(CallWindow& calls)
{
    const Receiver::IReceiverIntfPrx proxy = require();
    const Ice::AsyncResultPtr synced = proxy->begin_sync();
    calls.add([proxy, synced] { proxy->end_sync(synced); });
}

void ReceiverLink::pushCursorShape(const Cursors::ICursorShapeData& shape)
{
    require()->setCursorShape(shape);
    m_log.add("Push.setCursorShape", std::to_string(shape.width) + "x" + std::to_string(shape.height));
}

void ReceiverLink::pushCursorPosition(short x, short y)
{
    require()->setCursorPosition(x, y);
    m_log.add("Push.setCursorPosition", std::to_string(x) + "," + std::to_string(y));
}

void ReceiverLink::pushResolution(int width, int height)
{
    // The new object passes to Ice's reference-counted handle, which frees it.
    require()->changeDisplayResolution(new Sender::IDisplayProperties(width, height));
    m_log.add("Push.changeDisplayResolution", std::to_string(width) + "x" + std::to_string(height));
}

void ReceiverLink::pushFloorOwner(bool isFloorOwner)
{
    require()->setFloorOwner(isFloorOwner);
    m_log.add("Push.setFloorOwner", isFloorOwner ? "true" : "false");
}

void ReceiverLink::pushLensEnable()
{
    require()->lensEnableEvent();
    m_log.add("Push.lensEnableEvent");
}

void ReceiverLink::pushLensDisable()
{
    require()->lensDisableEvent();
    m_log.add("Push.lensDisableEvent");
}

void ReceiverLink::pushLensViewport(const Sender::IIceLensViewport& viewport)
{
    require()->lensViewportEvent(viewport);
    m_log.add("Push.lensViewportEvent", std::to_string(viewport.size()) + " rectangles");
}

void ReceiverLink::pushSync()
{
    // Leaves no log line, unlike the other pushes.
    require()->sync();
}

void ReceiverLink::pushReconnect(const std::string& reconnectInfo)
{
    require()->reconnect(reconnectInfo);
    // The text is kept out of the log because AuthenticateUsingReconnectInfo accepts it as a
    // logon.
    m_log.add("Push.reconnect", "<hidden>");
}

void ReceiverLink::pushDisconnect()
{
    require()->disconnect();
    m_log.add("Push.disconnect");
}

void ReceiverLink::probePutImageUpdate()
{
    require()->isPutImageUpdateSupported();
    m_log.add("Push.isPutImageUpdateSupported");
}

std::string ReceiverLink::askHostName()
{
    std::string hostName;
    require()->getHostName(hostName);
    m_log.add("Push.getHostName", hostName);
    return hostName;
}

Ice::StringSeq ReceiverLink::askPam(const Receiver::IReceiverIntfPrx& receiver,
                                    const Receiver::PamMessageSequence& messages)
{
    Ice::StringSeq answers;
    // Uses the receiver passed in rather than the registered one, since a PAM logon can run before
    // any registration. The caller must pass a proxy that is not null. Only counts are logged, as
    // the answers may hold passwords.
    receiver->getPamResponse(messages, answers);
    m_log.add("Push.getPamResponse", std::to_string(messages.size()) + " messages, " +
                                         std::to_string(answers.size()) + " answers");
    return answers;
}

} // namespace TestPeer
