/*
 * Carries out the queued calls between a remote clipboard and its sender. Announcing, selecting,
 * filtering and asking the version take one session call each, while a push takes one per chunk.
 * For version 0, one operation pulls chunks until the reassembly reports an end, and another
 * answers the sender's own fetch from the shared queue.
 */
#include "RemoteOperations.h"

#include "ClipboardChunks.h"
#include "ClipboardReassembly.h"
#include "Logger.h"
#include "QtString.h"
#include "RemoteDataQueue.h"

#include <IceUtil/Exception.h>

namespace ZyrClipboard {

namespace {

// Called inside the try block of each operation that uses it, so an empty session handle is logged
// there and does not escape into the operation thread.
ClipboardDeviceSessionIntf& device(const ClipboardDeviceSessionIntfPtr& session)
{
    if (!session)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    return *session;
}

void logS2S(const IceUtil::Exception& e)
{
    ZLOG_ERROR("+S2S+ function: execute - exception: " << e);
}

} // namespace

void RemoteUpdate::execute()
{
    try {
        device(m_session).setClipboardTypes(m_types);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("RemoteUpdate::execute(), exception " << e);
    }
}

void RemoteRender::execute()
{
    try {
        device(m_session).selectClipboardType(ClipboardTypeInfo{m_type, 0});
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("RemoteRender::execute(), exception " << e);
    }
}

void RemoteSetData::execute()
{
    const std::vector<ClipboardData> chunks = ClipboardChunks::split(m_data, m_chunkSize);
    if (chunks.size() > 1)
        m_data = ClipboardChunks::empty(); // consumed by the chunks; a record sent whole stays as given
    for (const ClipboardData& chunk : chunks) {
        try {
            device(m_session).setClipboardData(chunk);
        } catch (const IceUtil::Exception& e) {
            ZLOG_ERROR("RemoteSetData::execute(), exception " << e);
        }
    }
}

void RemoteSetFilter::execute()
{
    try {
        device(m_session).setClipboardFormatFilterString(m_filter);
    } catch (const IceUtil::Exception& e) {
        logS2S(e);
    }
}

void RemoteGetInterface::execute()
{
    try {
        // Starts at 0 so that a call which returns without setting it selects the pull transfer.
        // If the call throws, the shared variable keeps its last value.
        int version = 0;
        device(m_session).getInterfaceVersion(version);
        if (m_version)
            *m_version = version;
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("RemoteGetInterface::execute(), exception " << e);
    }
}

// Dereferences m_session unchecked; execute() has passed it through device() before calling this.
bool RemoteGetDataRequest::isUsable() const
{
    return m_session->isAlive() && m_session->isEnabled() && m_session->isConnected();
}

void RemoteGetDataRequest::execute()
{
    ClipboardReassembly transfer(false);
    try {
        ClipboardDeviceSessionIntf& session = device(m_session);
        for (;;) {
            ClipboardData chunk = ClipboardChunks::empty();
            session.getClipboardData(chunk);
            // Asked after each fetch, since the session may have gone down during the call; the
            // chunk just fetched is then dropped.
            if (!isUsable()) {
                session.doSetClipboardData(ClipboardChunks::empty());
                session.doSetClipboardTypes(std::vector<std::string>());
                return;
            }
            const ClipboardReassembly::Result result = transfer.add(chunk);
            if (result == ClipboardReassembly::Malformed) {
                ZLOG_ERROR("RemoteGetDataRequest::execute(): the sender's data was dropped - "
                           << ZyrUtilities::utf8(transfer.error()));
                session.doSetClipboardData(ClipboardChunks::empty());
                return;
            }
            // Passed on before the result is tested, so the closing chunk is delivered too: two
            // Incomplete results followed by a final one make three deliveries.
            session.doSetClipboardData(chunk);
            if (result != ClipboardReassembly::Incomplete)
                return;
        }
    } catch (const IceUtil::Exception& e) {
        logS2S(e); // ends the pull: what went on before stays, nothing follows
    }
}

void RemoteGetDataResponse::execute()
{
    try {
        if (!m_callback || !m_queue)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        const AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr callback = m_callback;
        // Cleared before answering, so the destructor finds no callback and the sender's call is
        // not answered twice.
        m_callback = nullptr;
        ClipboardData data;
        if (!m_queue->takeFront(data, WaitMilliseconds)) {
            ZLOG_DEBUG("execute: timeout recovering data");
            data = ClipboardChunks::empty();
        }
        callback->ice_response(data);
    } catch (const IceUtil::Exception& e) {
        logS2S(e);
    }
}

RemoteGetDataResponse::~RemoteGetDataResponse()
{
    if (!m_callback)
        return;
    // An exception leaving a destructor would end the program, so everything is caught here, not
    // just IceUtil::Exception.
    try {
        m_callback->ice_response(ClipboardChunks::empty());
    } catch (...) {
        // The sender is gone with its connection: nobody waits any more.
    }
}

} // namespace ZyrClipboard
