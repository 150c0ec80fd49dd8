/*
 * Queues the traffic of both directions on one operation thread per endpoint. Calls from the
 * manager become Remote operations on the session, and the session's signals become Mgr operations
 * that fire this endpoint's own signals. Both directions share the interface version, which
 * decides between pushing data and leaving it in the chunk queue. The order is constructor,
 * connectToSession, stop; the destructor stops again by itself.
 */
#include "RemoteCpb.h"

#include "ClipboardChunks.h"
#include "ClipboardManager.h"
#include "Logger.h"
#include "MgrOperations.h"
#include "QtString.h"
#include "RemoteDataQueue.h"
#include "RemoteOperations.h"

namespace ZyrClipboard {

RemoteCpb::RemoteCpb(const ClipboardDeviceSessionIcePtr& session)
    : m_slotSetTypes(this, &RemoteCpb::slotSetTypes),
      m_slotSelectType(this, &RemoteCpb::slotSelectType),
      m_slotGetData(this, &RemoteCpb::slotGetData),
      m_slotSetData(this, &RemoteCpb::slotSetData),
      m_slotSetFilter(this, &RemoteCpb::slotSetFilter),
      m_slotSetChunkSize(this, &RemoteCpb::slotSetChunkSize),
      m_slotEnable(this, &RemoteCpb::slotEnable),
      m_slotDisable(this, &RemoteCpb::slotDisable),
      m_session(session),
      m_chunkSize(ClipboardChunks::ChunkSize),
      m_interfaceVersion(std::make_shared<std::atomic<int>>(0)),
      m_dataQueue(std::make_shared<RemoteDataQueue>())
{
    if (!m_session)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    m_id = m_session->getSessionId();
    ZLOG_DEBUG("RemoteCpb::RemoteCpb: creating remote clipboard");
    m_thread = new AsyncOperationThread(*this);
    m_thread->start();
    IceUtil::ThreadControl::yield();
}

void RemoteCpb::connectToSession()
{
    ZyrUtils::Connect(m_session->m_setClipboardTypesSignal, m_slotSetTypes);
    ZyrUtils::Connect(m_session->m_selectClipboardTypeSignal, m_slotSelectType);
    ZyrUtils::Connect(m_session->m_getClipboardDataSignal, m_slotGetData);
    ZyrUtils::Connect(m_session->m_setClipboardDataSignal, m_slotSetData);
    ZyrUtils::Connect(m_session->m_setClipboardFormatFilterStringSignal, m_slotSetFilter);
    ZyrUtils::Connect(m_session->m_setClipboardChunkSizeSignal, m_slotSetChunkSize);
    ZyrUtils::Connect(m_session->m_enableSignal, m_slotEnable);
    // These two connections end in the manager's own slots, so detachFromSession, which only
    // releases the slots of this object, leaves them in place.
    ClipboardManager* manager = ClipboardManager::Instance();
    ZyrUtils::Connect(m_session->m_destroySignal, manager->m_destroySlot);
    ZyrUtils::Connect(m_session->m_disableSignal, manager->m_disableSlot);
    ZyrUtils::Connect(m_session->m_disableSignal, m_slotDisable);
}

RemoteCpb::~RemoteCpb()
{
    detachFromSession();
    // Operations still queued keep their own handles to the session, so dropping this one takes
    // nothing from them.
    m_session = nullptr;
    // Must come before m_thread is cleared, because stop() throws on an empty thread handle.
    stop();
    m_thread->detach();
    m_thread = nullptr;
}

void RemoteCpb::detachFromSession()
{
    m_slotSetTypes.disconnectAll();
    m_slotSelectType.disconnectAll();
    m_slotGetData.disconnectAll();
    m_slotSetData.disconnectAll();
    m_slotSetFilter.disconnectAll();
    m_slotSetChunkSize.disconnectAll();
    m_slotEnable.disconnectAll();
    m_slotDisable.disconnectAll();
}

void RemoteCpb::stop()
{
    if (!m_thread)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    detachFromSession();
    m_thread->stop();
    // Emptied before the wake: an answer waiting in takeFront then finds no chunk and replies with
    // the empty record at once, instead of sitting out its timeout.
    m_dataQueue->clear();
    m_dataQueue->wakeAll();
}

void RemoteCpb::schedule(const IAsyncOperationPtr& operation)
{
    if (!m_thread)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    m_thread->schedule(operation);
}

void RemoteCpb::update(const std::vector<std::string>& types)
{
    auto operation = std::make_shared<RemoteUpdate>(m_session);
    operation->setTypes(types);
    schedule(operation);
    // Runs at once on the caller's thread, without waiting for the announcement to be sent. With a
    // positive version setData never fills the queue.
    if (*m_interfaceVersion == 0)
        m_dataQueue->clear(); // what the sender did not fetch of the old contents
}

void RemoteCpb::render(const std::string& type)
{
    ZLOG_DEBUG("RemoteCpb::render: type = " << ZyrUtilities::utf8(type));
    auto select = std::make_shared<RemoteRender>(m_session);
    select->setType(type);
    schedule(select);
    // Queued behind the selection on the same thread, so the sender knows the format before the
    // first fetch. With a higher version the sender pushes instead, and its data arrives through
    // slotSetData.
    if (*m_interfaceVersion == 0)
        schedule(std::make_shared<RemoteGetDataRequest>(m_session));
}

void RemoteCpb::setData(const ClipboardData& data)
{
    ZLOG_DEBUG("RemoteCpb::setData");
    // The whole record is copied into the operation, which splits it only when it runs.
    if (*m_interfaceVersion > 0) {
        auto operation = std::make_shared<RemoteSetData>(m_session);
        operation->setBuffer(data);
        schedule(operation);
        return;
    }
    // Appended directly, not scheduled: a RemoteGetDataResponse may be holding the operation
    // thread while it waits for this very data. A record of 600000 bytes needs at least three
    // chunks of at most 262144, and each fetch by the sender takes one.
    m_dataQueue->append(ClipboardChunks::split(data, m_chunkSize));
}

void RemoteCpb::setFilter(const std::string& filter)
{
    ZLOG_DEBUG("RemoteCpb::setFilter: (format filter) setting remote filter as = " << ZyrUtilities::utf8(filter));
    auto operation = std::make_shared<RemoteSetFilter>(m_session);
    operation->setFilterString(filter);
    schedule(operation);
}

void RemoteCpb::slotSetTypes(const std::vector<std::string>& types)
{
    ZLOG_DEBUG("RemoteCpb::slotSetTypes");
    // The reference count lives in the object, so a handle made from this joins the count the
    // manager's handle uses.
    auto operation = std::make_shared<MgrUpdate>(IClipboardPtr(this));
    operation->setTypes(types);
    schedule(operation);
}

void RemoteCpb::slotSelectType(const ClipboardTypeInfo& info)
{
    ZLOG_DEBUG("RemoteCpb::slotSelectType: type = " << ZyrUtilities::utf8(info.type));
    // Cleared before the render request is queued, so chunks of an earlier selection cannot answer
    // the new one, and data rendered for the new one is not thrown away.
    m_dataQueue->clear();
    auto operation = std::make_shared<MgrRender>(IClipboardPtr(this));
    operation->setType(info.type);
    schedule(operation);
}

void RemoteCpb::slotGetData(const AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr& callback)
{
    ZLOG_DEBUG("RemoteCpb::slotGetData");
    // The answer gets the shared queue, not the endpoint. While it waits for a chunk, everything
    // scheduled after it waits too.
    auto operation = std::make_shared<RemoteGetDataResponse>(m_dataQueue);
    operation->setCallback(callback);
    schedule(operation);
}

void RemoteCpb::slotSetData(const ClipboardData& data)
{
    ZLOG_DEBUG("RemoteCpb::slotSetData");
    auto operation = std::make_shared<MgrSetData>(IClipboardPtr(this));
    operation->setBuffer(data);
    schedule(operation);
}

void RemoteCpb::slotSetFilter(const std::string& filter)
{
    ZLOG_DEBUG("RemoteCpb::slotSetFilter: (format filter) setting local filter as = " << ZyrUtilities::utf8(filter));
    auto operation = std::make_shared<MgrSetFilter>(IClipboardPtr(this));
    operation->setFilterString(filter);
    schedule(operation);
}

// The size is ignored: m_chunkSize is const and keeps ClipboardChunks::ChunkSize.
void RemoteCpb::slotSetChunkSize(int)
{
}

void RemoteCpb::slotEnable()
{
    // The question is only queued here, so the previous version stays in force until it has been
    // answered.
    auto operation = std::make_shared<RemoteGetInterface>(m_session);
    operation->setVersionVar(m_interfaceVersion);
    schedule(operation);
    m_enabled = true;
}

void RemoteCpb::slotDisable(const std::string&)
{
    // Only the flag changes; the thread, the queued chunks and the version stay as they are.
    m_enabled = false;
}

} // namespace ZyrClipboard
