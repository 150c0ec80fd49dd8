#pragma once

#include "AsyncOperationThread.h"
#include "ClipboardDeviceSessionIce.h"
#include "CSlot.h"
#include "IClipboard.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace ZyrClipboard {

class RemoteDataQueue;

// The endpoint that stands for the clipboard of one connected sender, through
// that sender's clipboard device session. Towards the manager it turns update,
// render, setData and setFilter into calls to the sender; towards the sender it
// listens to the session's signals and turns the sender's calls into its own
// signals. The sender's interface version, asked each time the session is
// switched on, picks the transfer: version 1 or more pushes both ways with
// setClipboardData; version 0 (the start, or a failed question) pulls: the
// receiver fetches the sender's data, and keeps its own in a queue of chunks for
// the sender to fetch.
//
// The sender reaches it only once it is whole: the constructor makes and starts
// the operation thread, and connectToSession, called once the manager holds the
// endpoint and its signals reach the manager, ties it to the session's signals.
// (A sender's call that reached a slot earlier would have scheduled work with
// no thread to run it, or made the first handle to an object under
// construction and freed it with that handle.)
//
// Threads: the slots run on the session's dispatch thread (or the channel
// wrapper's, for enable and disable) and only log, empty the queue or schedule;
// the operations run on the endpoint's own operation thread. Everything that
// calls the sender or the manager is a queued operation.
// Ownership: held by the manager and by the operations queued for it. stop()
// detaches it from its session, so the manager stops it before letting it go;
// its last handle may go on any thread, its own operation thread included, and
// its destructor never waits for the operation thread, which may be waiting for
// the sender: the thread ends by itself after the operation it runs.
class RemoteCpb final : public IClipboard
{
public:
    // Starts the operation thread; not yet connected to the session's signals.
    explicit RemoteCpb(const ClipboardDeviceSessionIcePtr& session);
    ~RemoteCpb() override;

    // Connects the slots to the session's signals, and the session's destroy and
    // disable signals to the manager: from here on the sender's calls reach this
    // endpoint. Once, on the thread that added it to the manager.
    void connectToSession();

    void update(const std::vector<std::string>& types) override;
    void setData(const ClipboardData& data) override;
    void render(const std::string& type) override;
    void setFilter(const std::string& filter) override;
    const std::string& getId() override { return m_id; }
    // Detaches from the session's signals, stops the operation thread, drops the
    // queued chunks and wakes the answers waiting for them.
    void stop() override;
    void lock() override {}
    void unlock() override {}
    bool isClipboardEnabled() const override { return m_enabled; }
    void setClipboardEnabled(bool) override {}
    std::string getProxyString() const override { return std::string(); }
    void setProxyString(const std::string&) override {}

    void slotSetTypes(const std::vector<std::string>& types);
    void slotSelectType(const ClipboardTypeInfo& info);
    void slotGetData(const AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr& callback);
    void slotSetData(const ClipboardData& data);
    void slotSetFilter(const std::string& filter);
    void slotSetChunkSize(int size);
    void slotEnable();
    void slotDisable(const std::string& sessionId);

private:
    void schedule(const IAsyncOperationPtr& operation);
    void detachFromSession();

    ZyrUtils::CSlot<RemoteCpb, const std::vector<std::string>&> m_slotSetTypes;
    ZyrUtils::CSlot<RemoteCpb, const ClipboardTypeInfo&> m_slotSelectType;
    ZyrUtils::CSlot<RemoteCpb, const AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr&> m_slotGetData;
    ZyrUtils::CSlot<RemoteCpb, const ClipboardData&> m_slotSetData;
    ZyrUtils::CSlot<RemoteCpb, const std::string&> m_slotSetFilter;
    ZyrUtils::CSlot<RemoteCpb, int> m_slotSetChunkSize;
    ZyrUtils::CSlot<RemoteCpb> m_slotEnable;
    ZyrUtils::CSlot<RemoteCpb, const std::string&> m_slotDisable;

    ClipboardDeviceSessionIcePtr m_session;
    const int m_chunkSize;
    std::string m_id;
    std::atomic<bool> m_enabled{true};
    // Shared with the operations, like the data queue: nothing queued points
    // into the endpoint, so it never has to wait for its thread.
    std::shared_ptr<std::atomic<int>> m_interfaceVersion;
    std::shared_ptr<RemoteDataQueue> m_dataQueue;
    AsyncOperationThreadPtr m_thread;
};

typedef IceUtil::Handle<RemoteCpb> RemoteCpbPtr;

} // namespace ZyrClipboard
