/*
 * Applies the sender's display callbacks to the session's frame buffer. Both image entry points
 * reduce their payload to a pointer and a length and meet in updateImage, which switches the
 * decoder if needed, decodes under the model's mutex and then reports the changed rectangle.
 * Copies go through the model's own copy instead. Updates and copies are counted per frame;
 * endImageUpdate passes the counts to the statistics and the copy rate, clears them and closes the
 * frame. m_monitor guards this state, while cursor, PAM, sync, lens and reconnect calls are
 * forwarded without it.
 */
#include "ReceiverImpl.h"

#include "VRXStatistics.h"

#include "Bitmap.h"
#include "CodecImpl.h"
#include "DisplayModel.h"
#include "IImageSession.h"
#include "Image.h"
#include "Logger.h"
#include "PamConversation.h"
#include "SystemSoftwareInfo.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace Receiver {

namespace {

// Puts the PAM messages of the sender's requests to the session, for the PAM
// guard. Holds the servant by handle: it stays alive until the request is
// answered.
class ServantPamResponder final : public SecurityNS::IPamResponder
{
public:
    explicit ServantPamResponder(const ReceiverImplPtr& servant) : m_servant(servant) {}

    void getPamResponse(const PamMessage& message, std::string& response) override
    {
        m_servant->getPamResponse(message, response);
    }

private:
    const ReceiverImplPtr m_servant;
};

// width x height x 3 for the statistics: 0 for a negative side, and no more
// than the largest frame buffer could hold for an absurd one (which fits an int).
int updatedBytes(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    constexpr long long kLargestArea =
        static_cast<long long>(Utilities::kMaxBitmapSide) * Utilities::kMaxBitmapSide;
    // Multiplied as long long and capped before the factor 3, so the cast cannot overflow: 1920 x
    // 1080 gives 2073600 x 3 = 6220800.
    return static_cast<int>(std::min(static_cast<long long>(width) * height, kLargestArea) * 3);
}

} // namespace

// The first copy-rate window opens here; until one closes, getCopyRate returns its initial 1.
ReceiverImpl::ReceiverImpl(IImageSession& session, DisplayModel& displayModel)
    : m_session(session), m_displayModel(displayModel),
      m_decoder(std::make_unique<ZyrCodec::DecoderImpl>()),
      m_windowStart(IceUtil::Time::now(IceUtil::Time::Monotonic))
{
}

ReceiverImpl::~ReceiverImpl()
{
    m_session.notifyReceiverImplDeleted();
}

void ReceiverImpl::putImage(const Imagery::IImage& image, const Ice::Current&)
{
    m_session.getStats().setNumFrameBufferBytesUpdated(21);
    // An empty sequence has no first byte to point at, so it travels on as null with length 0.
    updateImage(image.codec, image.x, image.y, image.width, image.height,
                image.data.empty() ? nullptr : image.data.data(), image.data.size());
}

void ReceiverImpl::putImageUpdate(ZyrCodec::ImageCodec codec, Ice::Short x, Ice::Short y,
                                  Ice::Short width, Ice::Short height, const Imagery::Bytes& data,
                                  const Ice::Current&)
{
    m_session.getStats().setNumFrameBufferBytesUpdated(9);
    // The pair holds the first byte and one past the last. A null or reversed pair counts as
    // empty, so the difference never turns into a huge unsigned length.
    const std::size_t length = data.first && data.second > data.first
                                   ? static_cast<std::size_t>(data.second - data.first)
                                   : 0;
    updateImage(codec, x, y, width, height, length ? data.first : nullptr, length);
}

void ReceiverImpl::updateImage(ZyrCodec::ImageCodec codec, int x, int y, int width, int height,
                               const unsigned char* data, std::size_t length)
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
    // The decoder is switched and the signal fired only on a change, before the payload is
    // decoded. A slot run from here must not call a method that takes m_monitor, since its mutex
    // is not recursive.
    if (getCodec() != codec) {
        m_decoder->setCodec(codec);
        m_codecChangedSignal.fire(codec);
    }

    // Carries the outcome out of the locked block: the model's own methods below are called with
    // its mutex free.
    bool applied = false;
    {
        // The model's mutex keeps the frame buffer in place while it is written.
        QMutexLocker modelLock(&m_displayModel.mutex());
        Utilities::Bitmap* frameBuffer = m_displayModel.m_frameBuffer.get();
        auto in = std::make_shared<Imagery::Image>();
        // Image has one pointer type for both roles. The payload is const, so a decoder must not
        // write through in->bytes.
        in->bytes = const_cast<unsigned char*>(data);
        in->length = data ? length : 0;
        in->x = x;
        in->y = y;
        in->width = width;
        in->height = height;
        // Saturated because the field is an int: 32767 x 32767 x 4 = 4294705156 becomes INT32_MAX.
        // A negative side counts as 0.
        in->size = static_cast<int>(std::min<std::size_t>(Imagery::rectangleBytes(*in), INT32_MAX));
        in->stride = m_displayModel.m_width;
        auto frame = std::make_shared<Imagery::Image>();
        // Read under the same lock as the frame buffer pointer, so the bounds check and the write
        // use one consistent size.
        frame->width = m_displayModel.m_width;
        frame->height = m_displayModel.m_height;
        frame->stride = frame->width;
        // Outside the frame buffer, or no frame buffer at all (its bitmap
        // could not be made): dropped, and counted below as if applied.
        if (frameBuffer && Imagery::rectangleInside(*in, *frame)) {
            // Held in a local until decode returns, because frame->bytes is only a bare pointer
            // obtained from it.
            std::shared_ptr<Utilities::BitmapBits> pixels = frameBuffer->getBitmapBits();
            frame->bytes = pixels->getBits();
            frame->length = static_cast<std::size_t>(frame->width) *
                            static_cast<std::size_t>(frame->height) * 4;
            frame->size = static_cast<int>(frame->length);
            m_decoder->decode(in, frame);
            // decode reports no result, so this means that the decoder was run. A RAW payload that
            // is too short writes nothing, yet its rectangle is still announced below.
            applied = true;
        }
    }

    if (applied) {
        m_displayModel.modifyRect(x, y, width, height);
        if (m_modifiesInFrame != 0) {
            QMutexLocker modelLock(&m_displayModel.mutex());
            // True when the rectangle extends the extents straight downwards with the same left
            // edge and width. With extents from 0 to 800 and bottom 64, an update at (0, 64) of
            // width 800 continues the band; one at (0, 200) does not and leads to intermediate().
            const bool continuesBand = m_displayModel.m_extentLeft == x &&
                                       m_displayModel.m_extentBottom == y &&
                                       m_displayModel.m_extentRight - x == width;
            modelLock.unlock();
            if (!continuesBand)
                m_displayModel.intermediate();
        } else if (m_copiesInFrame > 0) {
            // The first update after copies is not tested for a band: intermediate() is called
            // wherever the rectangle lies.
            m_displayModel.intermediate();
        }
        // Has to follow the band test, which compares with the extents as they were before this
        // rectangle.
        m_displayModel.updateExtents(x, y, width, height);
    }

    Utilities::VRXStatistics& stats = m_session.getStats();
    stats.setBandwidthReceived();
    stats.setBandwidthSent();
    stats.setNumFrameBufferBytesUpdated(updatedBytes(width, height));
    // Raised last, since the test above takes 0 to mean the first update of the frame. A dropped
    // update raises it too.
    ++m_modifiesInFrame;
}

void ReceiverImpl::putCopy(Ice::Short x, Ice::Short y, Ice::Short width, Ice::Short height,
                           Ice::Short srcX, Ice::Short srcY, const Ice::Current&)
{
    // Keeps changeDisplayResolution out between the size check and the copy.
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
    ++m_copiesInFrame;
    m_session.getStats().setBandwidthReceived();
    // Shorts widened to int: no sum below can overflow. A copy that would end
    // beyond the frame buffer is dropped (and stays counted); negative
    // coordinates and sizes are cut by the model's copy. Without a frame
    // buffer there is nothing to copy.
    const int w = m_displayModel.m_width, h = m_displayModel.m_height;
    // Ending exactly at the edge is allowed: in a frame 1920 wide, x 1900 with width 20 passes and
    // width 21 is dropped.
    if (!m_displayModel.m_frameBuffer || srcX + width > w || srcY + height > h || x + width > w ||
        y + height > h)
        return;
    m_displayModel.copyRect(x, y, width, height, srcX, srcY);
    m_displayModel.updateExtents(x, y, width, height);
}

void ReceiverImpl::endImageUpdate(Ice::Int updateCount, const Ice::Current&)
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
    if (updateCount == 0)
        m_displayModel.updateExtents(0, 0, 0, 0);
    // The statistics and evaluateCopyRate both read the frame's counters, so they come before the
    // reset.
    m_session.getStats().setFramebufferUpdates(m_copiesInFrame, m_modifiesInFrame);
    evaluateCopyRate();
    m_copiesInFrame = 0;
    m_modifiesInFrame = 0;
    m_session.getStats().setBandwidthReceived();
    m_session.decrementNumImageRequests();
    m_displayModel.end();
}

// Called with the monitor held, once per finished frame. A window can close only here, so it lasts
// longer than 200 ms when frames are rare.
void ReceiverImpl::evaluateCopyRate()
{
    // Monotonic: a step of the wall clock must neither freeze the copy rate
    // nor close a window early.
    const IceUtil::Time current = IceUtil::Time::now(IceUtil::Time::Monotonic);
    if (current - m_windowStart > IceUtil::Time::milliSeconds(200)) {
        // Integer average: 35 copies in 10 frames give 3. The max covers a window in which no
        // frame was counted, where the divisor would be 0.
        m_copyRate.store(m_copySum / std::max(m_framesInWindow, 1), std::memory_order_relaxed);
        m_copySum = 0;
        m_framesInWindow = 0;
        m_windowStart = current;
    } else {
        // Only frames that leave the window open are added; the one that closes it enters neither
        // sum.
        ++m_framesInWindow;
        m_copySum += m_copiesInFrame;
    }
}

ZyrCodec::ImageCodec ReceiverImpl::chooseCodec(const ZyrCodec::CodecList& senderCodecs)
{
    const ZyrCodec::CodecList supported = m_decoder->getSupportedCodecs(Ice::emptyCurrent);
    // The sender's order decides: from A, B, C with C and B supported, B is chosen. An empty list
    // falls through to CodecNc.
    for (ZyrCodec::ImageCodec codec : senderCodecs)
        if (std::find(supported.begin(), supported.end(), codec) != supported.end())
            return codec;
    return ZyrCodec::CodecNc;
}

// Takes no lock itself, because updateImage calls it with the non-recursive monitor already held.
ZyrCodec::ImageCodec ReceiverImpl::getCodec() const
{
    if (!m_decoder) {
        ZLOG_DEBUG("ReceiverImpl::getCodec - the codec has not been initialized yet");
        return ZyrCodec::CodecRaw;
    }
    return m_decoder->getCodec();
}

void ReceiverImpl::isPutImageUpdateSupported(const Ice::Current&)
{
    ZLOG_DEBUG("ReceiverImpl::isPutImageUpdateSupported");
}

void ReceiverImpl::setCursorShape(const Cursors::ICursorShapeData& shape, const Ice::Current&)
{
    // A shape without area is not passed on, but its traffic is still counted.
    if (shape.width != 0 && shape.height != 0)
        m_displayModel.updateCursorShape(shape);
    m_session.getStats().setBandwidthReceived();
}

void ReceiverImpl::setCursorPosition(Ice::Short x, Ice::Short y, const Ice::Current&)
{
    m_displayModel.updateCursorPosition(x, y);
}

void ReceiverImpl::changeDisplayResolution(const Sender::IDisplayPropertiesPtr& props,
                                           const Ice::Current&)
{
    // A handle received over Ice may be null, so it is checked before the log line dereferences
    // it.
    if (!props)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    ZLOG_DEBUG("ReceiverImpl::changeDisplayResolution - WxH = " << props->width << "x" << props->height);
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
    m_displayModel.setResolution(props->width, props->height);
}

void ReceiverImpl::setFloorOwner(bool owner, const Ice::Current&)
{
    m_displayModel.updateFloorOwner(owner);
}

void ReceiverImpl::getPamResponse_async(const AMD_IReceiverIntf_getPamResponsePtr& callback,
                                        const PamMessageSequence& messages, const Ice::Current& current)
{
    // Only while this session's PAM logon is outstanding, on that logon's one
    // answer thread; any other request is refused at once (PamConversation).
    SecurityNS::PamConversation::getPamResponseAsync(callback, messages, current,
                                                     std::make_shared<ServantPamResponder>(this));
}

void ReceiverImpl::getPamResponse(const PamMessage& message, std::string& response) const
{
    // Called without m_monitor: the wait for the user would otherwise hold up every image call.
    m_session.getPamResponse(message, response);
}

void ReceiverImpl::sync(const Ice::Current&)
{
    m_session.sync();
}

void ReceiverImpl::disconnect(const Ice::Current&)
{
    m_session.disconnectBySender();
}

void ReceiverImpl::reconnect(const std::string& info, const Ice::Current&)
{
    m_session.reconnectBySender(info);
}

void ReceiverImpl::getHostName(std::string& name, const Ice::Current&)
{
    // Made anew for each call, so the servant caches nothing and needs no lock.
    const std::unique_ptr<ZyrUtilities::SystemSoftwareInfo> info(new ZyrUtilities::LinuxSystemSoftwareInfo);
    info->getHostName(name);
}

void ReceiverImpl::lensEnableEvent(const Ice::Current&)
{
    m_session.enableLens();
}

void ReceiverImpl::lensDisableEvent(const Ice::Current&)
{
    m_session.disableLens();
}

void ReceiverImpl::lensViewportEvent(const Sender::IIceLensViewport& viewport, const Ice::Current&)
{
    m_session.setLensViewport(viewport);
}

} // namespace Receiver
