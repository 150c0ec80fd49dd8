#include "CodecImpl.h"

#include "DecoderFactory.h"
#include "Logger.h"

namespace ZyrCodec {

CodecImpl::CodecImpl() : supportedCodecs{CodecNc, CodecOstrel2, CodecJpegLs, CodecRaw} {}

CodecImpl::~CodecImpl() = default;

DecoderImpl::DecoderImpl()
{
    setCodec(CodecRaw);
}

DecoderImpl::~DecoderImpl() = default;

void DecoderImpl::setCodec(ImageCodec c, const Ice::Current&)
{
    if (getCodec() == c && m_decoder)
        return;
    codec = c;
    m_decoder.reset();
    m_decoder = createDecoder(c);
    if (!m_decoder)
        return;
    ZLOG_DEBUG("DecoderImpl::setCodec, Using " << codecName(c) << " codec");
}

void DecoderImpl::decode(const Imagery::Image& in, const Imagery::Image& out)
{
    // No decoder after a codec value outside the four: the update is dropped.
    if (m_decoder)
        m_decoder->decode(in, out);
}

} // namespace ZyrCodec
