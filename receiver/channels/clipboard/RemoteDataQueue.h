#pragma once

#include <ClipboardSessionIceIntf.h>

#include <IceUtil/Monitor.h>
#include <IceUtil/Mutex.h>

#include <deque>
#include <vector>

namespace ZyrClipboard {

// The chunks of receiver data waiting for a sender that fetches them one by one
// (a sender of interface version 0), with the monitor its answers wait on.
// Any thread; one monitor guards the queue. Shared by the remote clipboard and
// the answers queued on its operation thread.
class RemoteDataQueue final
{
public:
    // Appends the chunks and wakes every waiting answer.
    void append(const std::vector<ClipboardData>& chunks);
    void clear();
    // Wakes every waiting answer; an answer woken without data answers empty.
    void wakeAll();
    // Takes the front chunk into data, waiting once (up to timeoutMs) while the
    // queue is empty; false when there still is none.
    bool takeFront(ClipboardData& data, int timeoutMs);

private:
    IceUtil::Monitor<IceUtil::Mutex> m_monitor;
    std::deque<ClipboardData> m_chunks;
};

} // namespace ZyrClipboard
