#include "ReceiverLink.h"

#include <ImageBytes.h>

#include <deque>
#include <exception>
#include <functional>
#include <stdexcept>

namespace TestPeer {

ReceiverLink::ReceiverLink(CallLog& log) : m_log(log) {}

void ReceiverLink::setReceiver(const Receiver::IReceiverIntfPrx& receiver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_receiver = receiver ? receiver->ice_twoway() : receiver;
    m_registered.notify_all();
}

Receiver::IReceiverIntfPrx ReceiverLink::receiver() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_receiver;
}

bool ReceiverLink::hasReceiver() const
{
    return receiver() != 0;
}

bool ReceiverLink::waitForReceiver(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_registered.wait_for(lock, timeout, [this] { return m_receiver != 0; });
}

void ReceiverLink::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_receiver = 0;
}

Receiver::IReceiverIntfPrx ReceiverLink::require() const
{
    const Receiver::IReceiverIntfPrx proxy = receiver();
    if (!proxy)
        throw std::runtime_error("no receiver is registered at the test sender");
    return proxy;
}

namespace {

// Calls sent and not yet answered, oldest first; finish() waits for their
// answers in order and throws the first failure once all are in.
class CallsInFlight final
{
public:
    typedef std::function<void()> Answer;

    void add(Answer answer)
    {
        m_waiting.push_back(std::move(answer));
        if (m_waiting.size() > ReceiverLink::kCallsInFlight)
            takeOldest();
    }
    void finish()
    {
        while (!m_waiting.empty())
            takeOldest();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    void takeOldest()
    {
        try {
            m_waiting.front()();
        } catch (...) {
            if (!m_failure)
                m_failure = std::current_exception();
        }
        m_waiting.pop_front();
    }

    std::deque<Answer> m_waiting;
    std::exception_ptr m_failure;
};

} // namespace

void ReceiverLink::pushFrame(const std::vector<ImageUpdate>& updates)
{
    const Receiver::IReceiverIntfPrx proxy = require();
    CallsInFlight calls;
    const Ice::AsyncResultPtr begun = proxy->begin_beginImageUpdate();
    calls.add([proxy, begun] { proxy->end_beginImageUpdate(begun); });
    for (const ImageUpdate& update : updates) {
        if (update.kind == ImageUpdate::Copy) {
            const Ice::AsyncResultPtr copied = proxy->begin_putCopy(
                static_cast<Ice::Short>(update.x), static_cast<Ice::Short>(update.y),
                static_cast<Ice::Short>(update.width), static_cast<Ice::Short>(update.height),
                static_cast<Ice::Short>(update.srcX), static_cast<Ice::Short>(update.srcY));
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
            const Ice::AsyncResultPtr put = proxy->begin_putImage(image);
            calls.add([proxy, put] { proxy->end_putImage(put); });
        } else {
            const Ice::AsyncResultPtr put = proxy->begin_putImageUpdate(
                update.codec, static_cast<Ice::Short>(update.x), static_cast<Ice::Short>(update.y),
                static_cast<Ice::Short>(update.width), static_cast<Ice::Short>(update.height),
                Imagery::bytesOf(update.data));
            calls.add([proxy, put] { proxy->end_putImageUpdate(put); });
        }
    }
    const Ice::AsyncResultPtr ended = proxy->begin_endImageUpdate(static_cast<Ice::Int>(updates.size()));
    calls.add([proxy, ended] { proxy->end_endImageUpdate(ended); });
    calls.finish();
    m_log.add("Push.frame", std::to_string(updates.size()) + " updates");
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
    require()->sync();
}

void ReceiverLink::pushReconnect(const std::string& reconnectInfo)
{
    require()->reconnect(reconnectInfo);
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
    receiver->getPamResponse(messages, answers);
    m_log.add("Push.getPamResponse", std::to_string(messages.size()) + " messages, " +
                                         std::to_string(answers.size()) + " answers");
    return answers;
}

} // namespace TestPeer
