// Codec and image quality of the receiver session.

#include "ReceiverSession.h"

#include "Logger.h"
#include "ProxyContainer.h"
#include "QtString.h"
#include "ReceiverImpl.h"

#include <Ice/Ice.h>

#include <sstream>

namespace Receiver {

namespace {

// Settles which image codec the sender uses and passes quality settings on to it. initCodec() asks
// the sender for its codecs, lets the receiver servant pick one and sends the pick back.
// onCodecChanged() turns a change reported by the servant into a signal, and isCodecLossless()
// reads the codec from the servant. The two quality slots talk to the sender's codec proxy
// directly. Ice failures of the remote calls are logged here and not passed on to the caller.
const char* codecName(ZyrCodec::ImageCodec codec)
{
    switch (codec) {
    case ZyrCodec::CodecRaw:
        return "RAW ";
    case ZyrCodec::CodecOstrel2:
        return "Ostrel2 ";
    case ZyrCodec::CodecNc:
        return "NC ";
    case ZyrCodec::CodecJpegLs:
        return "JPEG-LS ";
    default:
        return "unknown ";
    }
}

} // namespace

void ReceiverSession::initCodec()
{
    ZyrCodec::CodecList codecs;
    ProxyContainer* proxies = m_proxies;
    try {
        // A missing proxy is thrown as an Ice exception, so it ends in the same handler as a
        // failed remote call.
        if (!proxies || !proxies->m_codecPrx)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        codecs = proxies->m_codecPrx->getSupportedCodecs();
        std::string names = "sender codecs: ";
        for (ZyrCodec::ImageCodec codec : codecs)
            names += codecName(codec);
        ZLOG_DEBUG("ReceiverSession: " << ZyrUtilities::utf8(names));
        // front() of an empty list is undefined, and a sender may answer with no codecs.
        if (!codecs.empty())
            ZLOG_DEBUG("  using codec " << static_cast<int>(codecs.front()));
    } catch (const Ice::OperationNotExistException&) {
        ZLOG_WARN("ReceiverSession:initCodec: getSupportedCodecs interface does not exist");
        ZLOG_WARN("                           falling back to Ostrel2 codec");
        // The call threw before the assignment, so the list is still empty and Ostrel2 becomes its
        // single entry.
        codecs.insert(codecs.begin(), ZyrCodec::CodecOstrel2);
    } catch (const IceUtil::Exception& e) {
        // After this failure the list stays empty, and the choice below is still made and sent.
        ZLOG_ERROR("ReceiverSession:initCodec: " << e);
    }
    const IceUtil::Handle<ReceiverImpl> servant = receiverImpl();
    // Without a servant nobody can choose from the list, so NC is sent whatever the sender
    // offered.
    const ZyrCodec::ImageCodec chosen = servant ? servant->chooseCodec(codecs) : ZyrCodec::CodecNc;
    try {
        if (!proxies || !proxies->m_codecOnewayPrx)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // Sent one-way: the return means the request was handed over, not that the sender has
        // switched.
        proxies->m_codecOnewayPrx->setCodec(chosen);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ReceiverSession::initCodec: Unable to set codec on sender. " << e);
    }
}

void ReceiverSession::onCodecChanged(const ZyrCodec::ImageCodec codec)
{
    // The current codec is fetched for the log line alone, so the lock is not taken when debug
    // output is off.
    if (g_logger.isEnabled(ZyrUtilities::Log::DEBUG)) {
        // The servant calling here is the session's, alive for the call, also
        // while the link still comes up.
        int current = -1;
        {
            std::lock_guard<std::mutex> guard(m_receiverImplMutex);
            if (m_receiverImpl)
                current = static_cast<int>(m_receiverImpl->getCodec());
        }
        ZLOG_DEBUG("ReceiverSession::onCodecChanged - new codecType = " << static_cast<int>(codec)
                   << ", current codecType = " << current);
        ZLOG_DEBUG("  codecs are different - emit signalCodecChanged to update GUI");
    }
    // No comparison is made here: each call emits, even when the codec passed equals the current
    // one.
    emit signalCodecChanged(*this);
}

bool ReceiverSession::isCodecLossless() const
{
    const IceUtil::Handle<ReceiverImpl> servant = m_isConnected ? receiverImpl() : nullptr;
    if (!servant) {
        ZLOG_DEBUG("ReceiverSession::isCodecLossless - session is not connected - return");
        // False here means that no codec is known, not that a lossy one is in use.
        return false;
    }
    switch (servant->getCodec()) {
    case ZyrCodec::CodecRaw:
    case ZyrCodec::CodecJpegLs:
        ZLOG_DEBUG("ReceiverSession::isCodecLossless - codec is lossless");
        return true;
    case ZyrCodec::CodecOstrel2:
    case ZyrCodec::CodecNc:
        ZLOG_DEBUG("ReceiverSession::isCodecLossless - codec is lossy");
        return false;
    default:
        ZLOG_DEBUG("ReceiverSession::isCodecLossless - codec is unknown");
        return true;
    }
}

// The value goes to the sender as given; no range is checked on this side.
void ReceiverSession::slotSetCodecQuality(int quality)
{
    if (!isConnected()) {
        ZLOG_DEBUG("ReceiverSession::slotSetCodecQuality - session is not connected - return");
        return;
    }
    ZLOG_DEBUG("ReceiverSession::slotSetCodecQuality - call setQualityFactor in the sender");
    try {
        const ZyrCodec::ICodecIntfPrx codec = codecProxy(true);
        if (!codec)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        codec->setQualityFactor(quality);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ReceiverSession:slotSetCodecQuality: Unable to setQualityFactor! " << e);
    }
}

// Has no connected test, unlike slotSetCodecQuality(): without a proxy the call ends in the error
// log below.
void ReceiverSession::slotSetQualityBoost(bool isBoostEnabled)
{
    try {
        const ZyrCodec::ICodecIntfPrx codec = codecProxy(false);
        if (!codec)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        codec->setQualityBoost(isBoostEnabled);
    } catch (const Ice::OperationNotExistException&) {
        ZLOG_DEBUG("ReceiverSession:slotSetQualityBoost: setQualityBoost interface does not exist");
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ReceiverSession:slotSetQualityBoost: Unable to set auto adjust encoding! " << e);
    }
}

} // namespace Receiver
