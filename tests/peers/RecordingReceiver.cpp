/*
 * Plays the receiver in tests and records what a sender does to it. Ice threads deliver the calls:
 * image updates gather in one open frame, which joins the finished frames at endImageUpdate, and
 * the other notifications become lines of text. One mutex guards all these records, and a
 * condition variable wakes a test that waits for a frame or an event. ReceiverClient hosts this
 * servant and makes the connection: a test opens a context, authenticates through the security
 * proxy, then authorizes to get the main proxy. Callbacks travel back over the connections the
 * client opened, so each must be tied to its adapter first.
 */
#include "RecordingReceiver.h"

#include <Ice/Connection.h>
#include <Ice/Initialize.h>
#include <IceUtil/UUID.h>

namespace PeerTest {

// Replaces the whole map, which is keyed by the exact message text. Set it before the sender asks,
// since getPamResponse_async() answers from what is there at that moment.
void RecordingReceiver::setPamAnswers(const std::map<std::string, std::string>& answers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pamAnswers = answers;
}

// Returns a copy made under the lock, so the caller can read it while more calls arrive. A frame
// that has begun but not ended is not in it.
std::vector<RecordedFrame> RecordingReceiver::frames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

std::vector<std::string> RecordingReceiver::events() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

// One entry for each getPamResponse call, holding all the messages of that call.
std::vector<Receiver::PamMessageSequence> RecordingReceiver::pamRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pam;
}

// Counts frames since the servant was made, not since this call: with 2 recorded, waiting for 2
// returns true at once. Returns false when the time runs out.
bool RecordingReceiver::waitForFrames(std::size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_frames.size() >= n; });
}

// Looks through all events so far, so one that came before the call counts too. Only the start has
// to match: "setCursorPosition 1" is also found in "setCursorPosition 10,5".
bool RecordingReceiver::waitForEvent(const std::string& prefix, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        for (const std::string& event : m_events)
            if (event.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    });
}

// Takes the mutex itself, and the mutex is not recursive, so a caller must not hold it already.
void RecordingReceiver::event(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(text);
    m_changed.notify_all();
}

// Starts from an empty frame, so updates left from a frame that never ended are dropped. Nobody is
// woken, because waiters only look at finished frames and events.
void RecordingReceiver::beginImageUpdate(const Ice::Current&)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = RecordedFrame();
}

// Shared by both image calls; the operation name keeps them apart in the record. The update stays
// out of sight of frames() until endImageUpdate().
void RecordingReceiver::addImage(const char* operation, int codec, int x, int y, int width, int height,
                                 const Ice::ByteSeq& data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    RecordedFrame::Update update;
    update.operation = operation;
    update.codec = codec;
    update.x = x;
    update.y = y;
    update.width = width;
    update.height = height;
    update.data = data;
    m_open.updates.push_back(update);
}

void RecordingReceiver::putImage(const Imagery::IImage& image, const Ice::Current&)
{
    addImage("putImage", image.codec, image.x, image.y, image.width, image.height, image.data);
}

void RecordingReceiver::putImageUpdate(ZyrCodec::ImageCodec codec, Ice::Short x, Ice::Short y, Ice::Short width,
                                       Ice::Short height, const Imagery::Bytes& data, const Ice::Current&)
{
    // The data comes as a begin and an end pointer into memory that Ice only lends for this call,
    // so the bytes are copied before they are stored.
    addImage("putImageUpdate", codec, x, y, width, height, Ice::ByteSeq(data.first, data.second));
}

void RecordingReceiver::isPutImageUpdateSupported(const Ice::Current&)
{
    event("isPutImageUpdateSupported");
}

// A copy carries no image bytes: the destination goes into x and y, and the source position is
// recorded beside it.
void RecordingReceiver::putCopy(Ice::Short dstX, Ice::Short dstY, Ice::Short width, Ice::Short height, Ice::Short srcX,
                                Ice::Short srcY, const Ice::Current&)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    RecordedFrame::Update update;
    update.operation = "putCopy";
    update.x = dstX;
    update.y = dstY;
    update.width = width;
    update.height = height;
    update.srcX = srcX;
    update.srcY = srcY;
    m_open.updates.push_back(update);
}

// Publishes the frame as a whole and wakes the waiters. The count the sender states is stored as
// it came, next to the updates that did arrive, and is not compared here, so a test can check one
// against the other.
void RecordingReceiver::endImageUpdate(Ice::Int updateCount, const Ice::Current&)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open.updateCount = updateCount;
    m_frames.push_back(m_open);
    m_open = RecordedFrame();
    m_changed.notify_all();
}

void RecordingReceiver::setCursorShape(const Cursors::ICursorShapeData& shape, const Ice::Current&)
{
    event("setCursorShape " + std::to_string(shape.width) + "x" + std::to_string(shape.height));
}

void RecordingReceiver::setCursorPosition(Ice::Short x, Ice::Short y, const Ice::Current&)
{
    event("setCursorPosition " + std::to_string(x) + "," + std::to_string(y));
}

// A class parameter in Ice may be null; that is recorded as the word "null" instead of being
// dereferenced.
void RecordingReceiver::changeDisplayResolution(const Sender::IDisplayPropertiesPtr& props, const Ice::Current&)
{
    event("changeDisplayResolution " + (props ? std::to_string(props->width) + "x" + std::to_string(props->height)
                                              : std::string("null")));
}

void RecordingReceiver::setFloorOwner(bool isFloorOwner, const Ice::Current&)
{
    event(std::string("setFloorOwner ") + (isFloorOwner ? "true" : "false"));
}

// A message with no entry in the map, or with an empty one, adds nothing, so there can be fewer
// answers than messages: for A, B and C with A set to "x" and B set to "", the reply is just "x".
void RecordingReceiver::getPamResponse_async(const Receiver::AMD_IReceiverIntf_getPamResponsePtr& callback,
                                             const Receiver::PamMessageSequence& messages, const Ice::Current&)
{
    Ice::StringSeq answers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pam.push_back(messages);
        // As the receiver does: the non-empty answers, in message order.
        for (const Receiver::PamMessage& message : messages) {
            const auto answer = m_pamAnswers.find(message.message);
            if (answer != m_pamAnswers.end() && !answer->second.empty())
                answers.push_back(answer->second);
        }
        m_changed.notify_all();
    }
    // Sent after the lock is released, so a test that reads the records is not held up by the
    // reply.
    callback->ice_response(answers);
}

void RecordingReceiver::sync(const Ice::Current&)
{
    event("sync");
}

void RecordingReceiver::disconnect(const Ice::Current&)
{
    event("disconnect");
}

void RecordingReceiver::reconnect(const std::string& reconnectInfo, const Ice::Current&)
{
    event("reconnect " + reconnectInfo);
}

void RecordingReceiver::getHostName(std::string& hostName, const Ice::Current&)
{
    hostName = "recording-receiver";
    event("getHostName");
}

void RecordingReceiver::lensEnableEvent(const Ice::Current&)
{
    event("lensEnableEvent");
}

void RecordingReceiver::lensDisableEvent(const Ice::Current&)
{
    event("lensDisableEvent");
}

void RecordingReceiver::lensViewportEvent(const Sender::IIceLensViewport& viewport, const Ice::Current&)
{
    event("lensViewportEvent " + std::to_string(viewport.size()));
}

ReceiverClient::ReceiverClient(const std::string& securityProxy)
    : m_communicator(TestSupport::Transport::Ssl), m_servant(new RecordingReceiver)
{
    // No endpoints: the sender calls back over the connections this side opens.
    m_adapter = m_communicator.get()->createObjectAdapter("");
    // A fresh UUID for each client, so several receivers at one sender cannot be confused.
    m_receiverId = Ice::stringToIdentity(IceUtil::generateUUID());
    m_adapter->add(m_servant, m_receiverId);
    m_adapter->activate();
    // The checked cast asks the sender for its type and so opens the connection here; an
    // unreachable sender shows up as an exception from this constructor.
    m_security = SecurityNS::ISenderSecurityIntfPrx::checkedCast(
        m_communicator.get()->stringToProxy(securityProxy)->ice_secure(true)->ice_timeout(20000));
    // Lets this connection carry calls back to the servant. It must be done before the receiver is
    // registered, or a callback would find no adapter to dispatch it.
    m_security->ice_getConnection()->setAdapter(m_adapter);
}

// Destroying the adapter waits for calls still running in the servant. It happens in the
// destructor body, while the communicator, a member, still exists.
ReceiverClient::~ReceiverClient()
{
    m_adapter->destroy();
}

// An empty authenticator id selects OpenContext, any other OpenContext2. The receiver is
// registered only on success, as the context id has no use otherwise, and one-way, so this returns
// without waiting for the sender to handle it.
SecurityNS::SecurityStatus ReceiverClient::open(const std::string& authenticatorId)
{
    const SecurityNS::SecurityStatus status =
        authenticatorId.empty() ? m_security->OpenContext(m_contextId) : m_security->OpenContext2(authenticatorId, m_contextId);
    if (status == SecurityNS::Success)
        SecurityNS::ISenderSecurityIntfPrx::uncheckedCast(m_security->ice_oneway())->registerReceiver(m_contextId, m_receiverId);
    return status;
}

SecurityNS::SecurityStatus ReceiverClient::authorize(Sender::ISenderIntfPrx& main)
{
    const SecurityNS::SecurityStatus status = m_security->Authorize(m_contextId, main);
    if (status == SecurityNS::Success && main) {
        // The main proxy may use another connection than the security proxy, so the adapter is set
        // here as well, before the sender learns the identity it will call back.
        main->ice_getConnection()->setAdapter(m_adapter);
        main->registerReceiver(m_receiverId);
    }
    return status;
}

} // namespace PeerTest
