#pragma once

#include "SenderDeviceSession.h"

#include <ClipboardSessionIceIntf.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace ZyrClipboard {
class ClipboardReassembly;
}

namespace TestPeer {

// Clipboard ("Clipboard"): the sender's half, with a clipboard of its own.
// Records the receiver's announcements, selections, filter, chunk size and data
// (setClipboardData with its bytes) and answers getInterfaceVersion with the
// script's clipboardVersion. It holds text and offers it (copy announces format
// "1"; when the receiver then selects a format, the text goes out in chunks of
// 262144 bytes: pushed with setClipboardData from version 1 on, else handed one
// chunk per getClipboardData), and it asks for the receiver's text (paste).
// getClipboardData with nothing of the held text left answers the data a test
// offers (empty until then). The send operations run on the caller's thread,
// two-way; pushes answering a selection go out asynchronously, in order. The
// receiver's one-way chunks are joined in the order handled: a sender whose
// adapter dispatches with several threads must handle each connection's
// requests in order (Ice.ThreadPool.Server.Serialize=1) to take pushes of more
// than one chunk, as a real sender does with its one thread per device session.
class SenderClipboardDevice final : public SenderDeviceSession
{
public:
    static IceUtil::Handle<SenderClipboardDevice> create(const Ice::CommunicatorPtr& communicator,
                                                         const Ice::ObjectAdapterPtr& adapter,
                                                         SenderState& state);
    ~SenderClipboardDevice() override;

    void offerData(const ZyrClipboard::ClipboardData& data);
    ZyrClipboard::ClipboardData offeredData() const;

    void announceTypes(const Ice::StringSeq& types);
    void selectType(const std::string& type);
    ZyrClipboard::ClipboardData fetchData();
    void sendData(const ZyrClipboard::ClipboardData& data);

    // Puts bytes on the sender's clipboard and announces format "1".
    void copy(const Ice::ByteSeq& bytes);
    // Pastes at the sender: selects format "1" at the receiver and takes the
    // receiver's whole data, pulled (version 0) or as pushed (from version 1).
    // False when no whole transfer with bytes came within timeout.
    bool paste(Ice::ByteSeq& bytes, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Whether a selection of the receiver is answered with the held text (true
    // at first); a test that sends its own chunks switches it off.
    void setAnswerSelections(bool answer);

    // Servant side: the answers and records of the receiver's calls.
    int interfaceVersion() const;
    void selected(const std::string& type);
    ZyrClipboard::ClipboardData nextChunk();
    void received(const ZyrClipboard::ClipboardData& data);

private:
    SenderClipboardDevice(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter,
                          SenderState& state);
    bool pull(Ice::ByteSeq& bytes);

    SenderState& m_state;
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    ZyrClipboard::ClipboardData m_offered{0, Ice::ByteSeq(), 0};
    Ice::ByteSeq m_held;                              // the sender's own clipboard
    std::deque<ZyrClipboard::ClipboardData> m_toFetch; // its chunks for the receiver's pulls
    std::unique_ptr<ZyrClipboard::ClipboardReassembly> m_incoming; // the receiver's pushes
    std::deque<Ice::ByteSeq> m_pushed;                 // whole pushed transfers not yet pasted
    bool m_answerSelections = true;
};

typedef IceUtil::Handle<SenderClipboardDevice> SenderClipboardDevicePtr;

} // namespace TestPeer
