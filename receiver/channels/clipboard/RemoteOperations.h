#pragma once

#include "ClipboardChunks.h"
#include "ClipboardDeviceSessionIntf.h"
#include "IAsyncOperation.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace ZyrClipboard {

class RemoteDataQueue;

// The peer-bound operations of a remote clipboard: each makes its calls to the
// sender through the clipboard device session, on the remote clipboard's
// operation thread, and holds a handle to the session until it is released.
// Each catches the IceUtil::Exception of its work (a null session included) and
// logs it at ERROR; the session itself already logs and absorbs failed calls.

// Announces formats to the sender.
class RemoteUpdate final : public IAsyncOperation
{
public:
    explicit RemoteUpdate(const ClipboardDeviceSessionIntfPtr& session) : m_session(session) {}
    void setTypes(const std::vector<std::string>& types) { m_types = types; }
    void execute() override;

private:
    std::vector<std::string> m_types;
    ClipboardDeviceSessionIntfPtr m_session;
};

// Selects a format at the sender (reserved 0).
class RemoteRender final : public IAsyncOperation
{
public:
    explicit RemoteRender(const ClipboardDeviceSessionIntfPtr& session) : m_session(session) {}
    void setType(const std::string& type) { m_type = type; }
    void execute() override;

private:
    std::string m_type;
    ClipboardDeviceSessionIntfPtr m_session;
};

// Pushes data to the sender in chunks of at most 262144 bytes; a chunk whose
// call fails is logged and the rest still go.
class RemoteSetData final : public IAsyncOperation
{
public:
    explicit RemoteSetData(const ClipboardDeviceSessionIntfPtr& session) : m_session(session) {}
    void setBuffer(const ClipboardData& data) { m_data = data; }
    void execute() override;

private:
    ClipboardData m_data;
    ClipboardDeviceSessionIntfPtr m_session;
    static constexpr int m_chunkSize = ClipboardChunks::ChunkSize; // the largest chunk one call carries
};

// Passes a format filter to the sender.
class RemoteSetFilter final : public IAsyncOperation
{
public:
    explicit RemoteSetFilter(const ClipboardDeviceSessionIntfPtr& session) : m_session(session) {}
    void setFilterString(const std::string& filter) { m_filter = filter; }
    void execute() override;

private:
    ClipboardDeviceSessionIntfPtr m_session;
    std::string m_filter;
};

// Asks the sender's interface version and stores it in the remote clipboard's
// variable, which it shares.
class RemoteGetInterface final : public IAsyncOperation
{
public:
    explicit RemoteGetInterface(const ClipboardDeviceSessionIntfPtr& session) : m_session(session) {}
    void setVersionVar(const std::shared_ptr<std::atomic<int>>& version) { m_version = version; }
    void execute() override;

private:
    ClipboardDeviceSessionIntfPtr m_session;
    std::shared_ptr<std::atomic<int>> m_version;
};

// Pulls the sender's data (interface version 0): getClipboardData until the
// transfer is whole, each chunk fed into the session as if pushed. The pull is
// checked chunk by chunk and capped (ClipboardReassembly): a chunk that breaks
// the transfer or a session no longer usable ends it with the empty record, so
// the endpoint that asked gets an answer. An exception (the session absorbs
// the failures of its own calls) is logged and ends the pull at once; the
// chunks fed in before stay, and the manager ends the request once it has gone
// stale and another comes in.
class RemoteGetDataRequest final : public IAsyncOperation
{
public:
    explicit RemoteGetDataRequest(const ClipboardDeviceSessionIntfPtr& session) : m_session(session) {}
    void execute() override;

private:
    bool isUsable() const;

    ClipboardDeviceSessionIntfPtr m_session;
};

// Answers one getClipboardData of the sender with the next queued chunk,
// waiting up to 4000 ms for one, else with the empty record. Released without
// having run (its thread stopped first), it answers with the empty record, so
// the sender never waits for an answer that is not coming.
class RemoteGetDataResponse final : public IAsyncOperation
{
public:
    static constexpr int WaitMilliseconds = 4000;

    explicit RemoteGetDataResponse(const std::shared_ptr<RemoteDataQueue>& queue) : m_queue(queue) {}
    ~RemoteGetDataResponse() override;
    void setCallback(const AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr& callback) { m_callback = callback; }
    void execute() override;

private:
    std::shared_ptr<RemoteDataQueue> m_queue;
    AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr m_callback;
};

} // namespace ZyrClipboard
