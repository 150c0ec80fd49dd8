/*
 * Holds the decoder for the current codec, swaps it when the codec number changes and forwards
 * updates to it.
 */
#include "DecoderImpl.h"

#include "DecoderFactory.h"
#include "Logger.h"

namespace ZyrCodec {

DecoderImpl::DecoderImpl()
    : m_supportedCodecs{CodecNumberNc, CodecNumberOstrel2, CodecNumberJpegLs, CodecNumberRaw}
{
    setCodec(CodecNumberRaw);
}

DecoderImpl::~DecoderImpl() = default;

void DecoderImpl::setCodec(int codec)
{
    if (getCodec() == codec && m_decoder)
        return;
    // Stored even when no decoder can be made, so getCodec and the error line in decode report
    // that number. Another call with it tries createDecoder again, because m_decoder is null.
    m_codec = codec;
    m_decoder.reset();
    m_decoder = createDecoder(codec);
    if (!m_decoder) {
        ZLOG_ERROR("DecoderImpl::setCodec, no decoder for codec " << codec
                                                                  << "; its updates are dropped");
        return;
    }
    ZLOG_DEBUG("DecoderImpl::setCodec, Using " << codecName(codec) << " codec");
}

void DecoderImpl::decode(const Imagery::Image& in, const Imagery::Image& out)
{
    if (!m_decoder) {
        ZLOG_ERROR("DecoderImpl::decode: update in codec " << m_codec << " dropped: no decoder");
        return;
    }
    m_decoder->decode(in, out);
}

} // namespace ZyrCodec
