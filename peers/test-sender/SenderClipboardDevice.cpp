/*
 * Exchanges clipboard content with the receiver from the sender's side, in both directions. The
 * servant logs each clipboard call and hands selections, fetches and data to the device, on
 * dispatch threads, while copy, paste and the push operations run on the caller's thread. Outgoing
 * text sits in m_held until a selection splits it; incoming chunks gather in m_incoming and, once
 * whole, wait in m_pushed for paste. m_mutex guards this state and is released before a call goes
 * to the receiver, so an answer arriving meanwhile can be handled.
 */
#include "SenderClipboardDevice.h"

#include "ClipboardChunks.h"
#include "ClipboardReassembly.h"
#include "DeviceSessionIceImpl.h"

#include <ClipboardSessionIceIntf.h>

namespace TestPeer {

namespace {

// The servant keeps a plain pointer to its session, which its base's session
// handle keeps alive.
class ClipboardServant final : public virtual ZyrClipboard::ClipboardDeviceSessionIceIntf,
                               private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit ClipboardServant(SenderClipboardDevice* session) : DeviceSessionIceImpl(session), m_session(session) {}

    void setClipboardTypes(const Ice::StringSeq& types, const Ice::Current&) override
    {
        std::string list;
        for (const std::string& type : types)
            list += (list.empty() ? "" : ",") + type;
        m_session->record("setClipboardTypes", list);
    }
    void selectClipboardType(const ZyrClipboard::ClipboardTypeInfo& typeInfo, const Ice::Current&) override
    {
        // Logged before the selection is answered, so the log shows the request ahead of the
        // pushes it sets off.
        m_session->record("selectClipboardType", typeInfo.type);
        m_session->selected(typeInfo.type);
    }
    void getClipboardData_async(const ZyrClipboard::AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr& callback,
                                const Ice::Current&) override
    {
        // Takes the next queued chunk, so each fetch moves the transfer on by one; only the length
        // is logged, not the bytes.
        const ZyrClipboard::ClipboardData data = m_session->nextChunk();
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
        version = m_session->interfaceVersion();
        m_session->record("getInterfaceVersion", std::to_string(version));
    }
    void setClipboardData(const ZyrClipboard::ClipboardData& data, const Ice::Current&) override
    {
        // Logged before received can wake paste, so a test finds this entry as soon as paste
        // returns.
        m_session->record("setClipboardData",
                          "size=" + std::to_string(data.size) + " remaining=" + std::to_string(data.remaining),
                          data.bytes);
        m_session->received(data);
    }

private:
    SenderClipboardDevice* m_session;
};

// Wraps whole content as one record with nothing remaining: 300000 bytes become size 300000,
// remaining 0, which split then cuts into chunks of 262144 and 37856 bytes.
ZyrClipboard::ClipboardData recordOf(const Ice::ByteSeq& bytes)
{
    return ZyrClipboard::ClipboardData{static_cast<Ice::Int>(bytes.size()), bytes, 0};
}

} // namespace

SenderClipboardDevicePtr SenderClipboardDevice::create(const Ice::CommunicatorPtr& communicator,
                                                       const Ice::ObjectAdapterPtr& adapter,
                                                       SenderState& state)
{
    // The handle must exist before the servant is built: the servant's base takes one of its own,
    // and if that were the only one, dropping it would delete the device.
    SenderClipboardDevicePtr device = new SenderClipboardDevice(communicator, adapter, state);
    device->serve(new ClipboardServant(device.get()));
    return device;
}

SenderClipboardDevice::SenderClipboardDevice(const Ice::CommunicatorPtr& communicator,
                                             const Ice::ObjectAdapterPtr& adapter, SenderState& state)
    : SenderDeviceSession(communicator, adapter, state, "Clipboard"),
      m_state(state),
      m_incoming(new ZyrClipboard::ClipboardReassembly(true))
{
}

// Defined here, where ClipboardReassembly is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
SenderClipboardDevice::~SenderClipboardDevice() = default;

void SenderClipboardDevice::offerData(const ZyrClipboard::ClipboardData& data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_offered = data;
}

ZyrClipboard::ClipboardData SenderClipboardDevice::offeredData() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_offered;
}

void SenderClipboardDevice::announceTypes(const Ice::StringSeq& types)
{
    // A call that throws leaves no push entry in the log, as in selectType, fetchData and
    // sendData.
    peer<ZyrClipboard::ClipboardDeviceSessionIceIntfPrx>()->setClipboardTypes(types);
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
    peer<ZyrClipboard::ClipboardDeviceSessionIceIntfPrx>()->getClipboardData(data);
    record("push.getClipboardData", std::to_string(data.bytes.size()), data.bytes);
    return data;
}

void SenderClipboardDevice::sendData(const ZyrClipboard::ClipboardData& data)
{
    peer<ZyrClipboard::ClipboardDeviceSessionIceIntfPrx>()->setClipboardData(data);
    record("push.setClipboardData", std::to_string(data.bytes.size()), data.bytes);
}

void SenderClipboardDevice::copy(const Ice::ByteSeq& bytes)
{
    {
        // Stored before the announcement, because the receiver may select the format while that
        // call is still running, and selected reads m_held under the same mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = bytes;
    }
    announceTypes(Ice::StringSeq{"1"});
}

bool SenderClipboardDevice::paste(Ice::ByteSeq& bytes, std::chrono::milliseconds timeout)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Drops whole transfers nobody pasted and any half-joined one before the selection goes
        // out; clearing afterwards could wipe the answer itself.
        m_pushed.clear();
        m_incoming->reset();
    }
    selectType("1");
    if (interfaceVersion() < 1)
        return pull(bytes);
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate covers a push that arrived before the wait began as well as spurious wakeups.
    if (!m_arrived.wait_for(lock, timeout, [this] { return !m_pushed.empty(); }))
        return false;
    bytes = m_pushed.front();
    m_pushed.pop_front();
    return !bytes.empty();
}

bool SenderClipboardDevice::pull(Ice::ByteSeq& bytes)
{
    // A joiner of its own, so chunks fetched here never mix with pushes gathering in m_incoming.
    ZyrClipboard::ClipboardReassembly transfer(true);
    for (;;) {
        // Each round fetches one chunk, and continue goes on with the for loop. A result other
        // than Incomplete or Complete, Empty included, ends the pull and leaves bytes untouched.
        switch (transfer.add(fetchData())) {
        case ZyrClipboard::ClipboardReassembly::Incomplete:
            continue;
        case ZyrClipboard::ClipboardReassembly::Complete:
            bytes = transfer.takeBytes();
            return true;
        default:
            return false;
        }
    }
}

int SenderClipboardDevice::interfaceVersion() const
{
    return m_state.read([](const SenderState& state) { return state.script.clipboardVersion; });
}

void SenderClipboardDevice::setAnswerSelections(bool answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answerSelections = answer;
}

void SenderClipboardDevice::selected(const std::string&)
{
    std::vector<ZyrClipboard::ClipboardData> chunks;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // When switched off, a selection also leaves m_toFetch alone, so chunks queued by an
        // earlier one can still be fetched.
        if (!m_answerSelections)
            return;
        chunks = ZyrClipboard::ClipboardChunks::split(recordOf(m_held));
        if (interfaceVersion() < 1) {
            // Replaces the queue: chunks left from a selection that was not fetched to the end are
            // dropped, so the next fetch starts at the first chunk.
            m_toFetch.assign(chunks.begin(), chunks.end());
            return;
        }
    }
    // Called on a dispatch thread: asynchronous, so it never waits for the
    // receiver; requests on one connection keep their order.
    const auto receiver = peer<ZyrClipboard::ClipboardDeviceSessionIceIntfPrx>();
    for (const ZyrClipboard::ClipboardData& chunk : chunks) {
        receiver->begin_setClipboardData(chunk);
        record("push.setClipboardData", std::to_string(chunk.bytes.size()), chunk.bytes);
    }
}

ZyrClipboard::ClipboardData SenderClipboardDevice::nextChunk()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The offered record is not used up: further fetches get it again until offerData replaces it
    // or a selection fills the queue.
    if (m_toFetch.empty())
        return m_offered;
    const ZyrClipboard::ClipboardData chunk = m_toFetch.front();
    m_toFetch.pop_front();
    return chunk;
}

void SenderClipboardDevice::received(const ZyrClipboard::ClipboardData& data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    switch (m_incoming->add(data)) {
    case ZyrClipboard::ClipboardReassembly::Complete:
        m_pushed.push_back(m_incoming->takeBytes());
        break;
    case ZyrClipboard::ClipboardReassembly::Empty:
        // Queues an empty entry so that paste wakes and returns false at once rather than waiting
        // out its timeout.
        m_pushed.emplace_back();
        break;
    default:
        return;
    }
    m_arrived.notify_all();
}

} // namespace TestPeer
