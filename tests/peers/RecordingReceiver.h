// A Receiver::IReceiverIntf servant that records what the sender pushes, and a
// receiver-side client that reaches the test sender with plain Ice proxies (no
// receiver code): it opens contexts, registers the recording servant over its
// connection, logs in by each method and authorises.
// Tests call from their own thread; the servant runs on the client
// communicator's dispatch threads and guards its records with one mutex.
#pragma once

#include "TestCommunicator.h"

#include <IReceiverIntf.h>
#include <ImageBytes.h>
#include <ISecurityIntf.h>

#include <Ice/ObjectAdapter.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace PeerTest {

// One frame as the receiver saw it: the updates between begin and end.
struct RecordedFrame
{
    struct Update
    {
        std::string operation; // "putImageUpdate", "putImage", "putCopy"
        int codec = 0;
        int x = 0, y = 0, width = 0, height = 0, srcX = 0, srcY = 0;
        Ice::ByteSeq data;
    };
    std::vector<Update> updates;
    int updateCount = -1; // endImageUpdate's argument
};

class RecordingReceiver final : public Receiver::IReceiverIntf
{
public:
    // The answer per PAM message text; messages not in the table get "".
    void setPamAnswers(const std::map<std::string, std::string>& answers);

    std::vector<RecordedFrame> frames() const;
    std::vector<std::string> events() const; // every call but the frame parts, as "op args"
    std::vector<Receiver::PamMessageSequence> pamRequests() const;
    bool waitForFrames(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    bool waitForEvent(const std::string& prefix, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    void beginImageUpdate(const Ice::Current&) override;
    void putImage(const Imagery::IImage& image, const Ice::Current&) override;
    void putImageUpdate(ZyrCodec::ImageCodec codec, Ice::Short x, Ice::Short y, Ice::Short width, Ice::Short height,
                        const Imagery::Bytes& data, const Ice::Current&) override;
    void isPutImageUpdateSupported(const Ice::Current&) override;
    void putCopy(Ice::Short dstX, Ice::Short dstY, Ice::Short width, Ice::Short height, Ice::Short srcX,
                 Ice::Short srcY, const Ice::Current&) override;
    void endImageUpdate(Ice::Int updateCount, const Ice::Current&) override;
    void setCursorShape(const Cursors::ICursorShapeData& shape, const Ice::Current&) override;
    void setCursorPosition(Ice::Short x, Ice::Short y, const Ice::Current&) override;
    void changeDisplayResolution(const Sender::IDisplayPropertiesPtr& props, const Ice::Current&) override;
    void setFloorOwner(bool isFloorOwner, const Ice::Current&) override;
    void getPamResponse_async(const Receiver::AMD_IReceiverIntf_getPamResponsePtr& callback,
                              const Receiver::PamMessageSequence& messages, const Ice::Current&) override;
    void sync(const Ice::Current&) override;
    void disconnect(const Ice::Current&) override;
    void reconnect(const std::string& reconnectInfo, const Ice::Current&) override;
    void getHostName(std::string& hostName, const Ice::Current&) override;
    void lensEnableEvent(const Ice::Current&) override;
    void lensDisableEvent(const Ice::Current&) override;
    void lensViewportEvent(const Sender::IIceLensViewport& viewport, const Ice::Current&) override;

private:
    void event(const std::string& text);
    void addImage(const char* operation, int codec, int x, int y, int width, int height, const Ice::ByteSeq& data);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<std::string, std::string> m_pamAnswers;
    std::vector<RecordedFrame> m_frames;
    RecordedFrame m_open;
    std::vector<std::string> m_events;
    std::vector<Receiver::PamMessageSequence> m_pam;
};
typedef IceUtil::Handle<RecordingReceiver> RecordingReceiverPtr;

// The receiver's side of one connection, made of plain proxies.
class ReceiverClient final
{
public:
    explicit ReceiverClient(const std::string& securityProxy);
    ~ReceiverClient();
    ReceiverClient(const ReceiverClient&) = delete;
    ReceiverClient& operator=(const ReceiverClient&) = delete;

    // Opens a context (OpenContext, or OpenContext2 with a plug-in id) and
    // registers the recording servant by identity; the status of the open.
    SecurityNS::SecurityStatus open(const std::string& authenticatorId = std::string());
    // Authorize; on success the main proxy, with the servant attached to its
    // connection and registered there.
    SecurityNS::SecurityStatus authorize(Sender::ISenderIntfPrx& main);

    const Ice::CommunicatorPtr& communicator() const { return m_communicator.get(); }
    const Ice::ObjectAdapterPtr& adapter() const { return m_adapter; }
    const SecurityNS::ISenderSecurityIntfPrx& security() const { return m_security; }
    const std::string& contextId() const { return m_contextId; }
    const Ice::Identity& receiverId() const { return m_receiverId; }
    RecordingReceiver& servant() { return *m_servant; }

private:
    TestSupport::TestCommunicator m_communicator;
    Ice::ObjectAdapterPtr m_adapter;
    SecurityNS::ISenderSecurityIntfPrx m_security;
    RecordingReceiverPtr m_servant;
    Ice::Identity m_receiverId;
    std::string m_contextId;
};

} // namespace PeerTest
