#pragma once

#include "CSignal.h"

#include <IReceiverIntf.h>
#include <ImageBytes.h>
#include <IceUtil/Monitor.h>
#include <IceUtil/Mutex.h>
#include <IceUtil/Time.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace ZyrCodec {
class DecoderImpl;
}

namespace Receiver {

class DisplayModel;
class IImageSession;

// The servant of the receiver's display callback for one session: the
// sender pushes encoded rectangles, copies, frame ends, cursor, resolution,
// floor-owner, PAM, sync, lens and reconnect calls into it. It decodes each
// rectangle straight into the session's frame buffer, tells the display model
// what changed, keeps the per-frame counters, the copy rate that paces the
// session's image requests, and the decoder choice.
//
// Threads: an Ice dispatch thread calls it, one call of the sender's
// connection at a time (the communicator's pools serialise each connection's
// messages; the sender calls back over the receiver's own connection, so
// Ice's client pool runs them). The monitor lets one of putImage,
// putImageUpdate, putCopy, endImageUpdate and changeDisplayResolution run at
// a time; decoders and copies run inside it with the model's mutex held, so
// the frame buffer cannot be replaced under them. Cursor shape and floor owner
// are posted to the GUI thread by the model; PAM requests go to the PAM
// guard (SecurityNS::PamConversation), which refuses them unless this
// servant's PAM logon is outstanding and answers them on that logon's answer
// thread. Lock order: monitor, model mutex, view locks.
// Ownership: made by the session (connect or reconnect thread), kept alive by
// Ice handles; the session and its model must outlive it.
class ReceiverImpl : public IReceiverIntf
{
public:
    ReceiverImpl(IImageSession& session, DisplayModel& displayModel);
    ~ReceiverImpl() override;

    void beginImageUpdate(const Ice::Current&) override {}
    void putImage(const Imagery::IImage& image, const Ice::Current&) override;
    void putImageUpdate(ZyrCodec::ImageCodec codec, Ice::Short x, Ice::Short y, Ice::Short width,
                        Ice::Short height, const Imagery::Bytes& data, const Ice::Current&) override;
    void isPutImageUpdateSupported(const Ice::Current&) override;
    void putCopy(Ice::Short x, Ice::Short y, Ice::Short width, Ice::Short height, Ice::Short srcX,
                 Ice::Short srcY, const Ice::Current&) override;
    void endImageUpdate(Ice::Int updateCount, const Ice::Current&) override;
    void setCursorShape(const Cursors::ICursorShapeData& shape, const Ice::Current&) override;
    void setCursorPosition(Ice::Short x, Ice::Short y, const Ice::Current&) override;
    void changeDisplayResolution(const Sender::IDisplayPropertiesPtr& props, const Ice::Current&) override;
    void setFloorOwner(bool owner, const Ice::Current&) override;
    void getPamResponse_async(const AMD_IReceiverIntf_getPamResponsePtr& callback,
                              const PamMessageSequence& messages, const Ice::Current&) override;
    void sync(const Ice::Current&) override;
    void disconnect(const Ice::Current&) override;
    void reconnect(const std::string& info, const Ice::Current&) override;
    void getHostName(std::string& name, const Ice::Current&) override;
    void lensEnableEvent(const Ice::Current&) override;
    void lensDisableEvent(const Ice::Current&) override;
    void lensViewportEvent(const Sender::IIceLensViewport& viewport, const Ice::Current&) override;

    // The update road: codec switch, checks, decode, extents and counters.
    // data holds length bytes (the payload as received).
    virtual void updateImage(ZyrCodec::ImageCodec codec, int x, int y, int width, int height,
                             const unsigned char* data, std::size_t length);
    // The first of the sender's codecs that the receiver supports, else NC.
    virtual ZyrCodec::ImageCodec chooseCodec(const ZyrCodec::CodecList& senderCodecs);
    virtual ZyrCodec::ImageCodec getCodec() const;
    // Blocks until the session has the user's answer (PAM answer thread).
    virtual void getPamResponse(const PamMessage& message, std::string& response) const;
    // Copies per frame, averaged over the last closed window of > 200 ms.
    // Any thread, no lock: the reader gets the old or the new value.
    virtual int getCopyRate() const { return m_copyRate.load(std::memory_order_relaxed); }

    // Emitted inside the monitor when an update switches the decoder.
    ZyrUtils::CSignal<ZyrCodec::ImageCodec const> m_codecChangedSignal;

private:
    void evaluateCopyRate();

    IImageSession& m_session;
    DisplayModel& m_displayModel;
    std::unique_ptr<ZyrCodec::DecoderImpl> m_decoder;
    IceUtil::Monitor<IceUtil::Mutex> m_monitor;
    int m_modifiesInFrame = 0;
    int m_copiesInFrame = 0;
    std::atomic<int> m_copyRate{1};
    int m_copySum = 0;
    int m_framesInWindow = 0;
    IceUtil::Time m_windowStart;
};

typedef IceUtil::Handle<ReceiverImpl> ReceiverImplPtr;

} // namespace Receiver
