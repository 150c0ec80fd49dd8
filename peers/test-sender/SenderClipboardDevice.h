#pragma once

#include "SenderDeviceSession.h"

#include <ClipboardSessionIceIntf.h>

#include <mutex>

namespace TestPeer {

// Clipboard ("Clipboard"): records the receiver's announcements, selections,
// filter, chunk size and data (setClipboardData with its bytes); answers
// getClipboardData with the data a test offers (empty until then) and interface
// version 1; sends announcements, selections and data to the receiver.
class SenderClipboardDevice final : public SenderDeviceSession
{
public:
    static IceUtil::Handle<SenderClipboardDevice> create(const Ice::CommunicatorPtr& communicator,
                                                         const Ice::ObjectAdapterPtr& adapter,
                                                         SenderState& state);
    void offerData(const ZyrClipboard::ClipboardData& data);
    ZyrClipboard::ClipboardData offeredData() const;

    void announceTypes(const Ice::StringSeq& types);
    void selectType(const std::string& type);
    ZyrClipboard::ClipboardData fetchData();
    void sendData(const ZyrClipboard::ClipboardData& data);

private:
    using SenderDeviceSession::SenderDeviceSession;
    mutable std::mutex m_mutex;
    ZyrClipboard::ClipboardData m_offered{0, Ice::ByteSeq(), 0};
};

typedef IceUtil::Handle<SenderClipboardDevice> SenderClipboardDevicePtr;

} // namespace TestPeer
