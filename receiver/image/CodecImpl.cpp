/*
 * Keeps one decoder that matches the codec of the incoming updates and passes both image records
 * of an update to it.
 */
#include "CodecImpl.h"

#include "DecoderFactory.h"
#include "Logger.h"

#include <utility>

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
    // The codec field already starts as CodecRaw, so the constructor's call gets past this test
    // only because decoder is still null.
    if (getCodec() == c && decoder)
        return;
    codec = c;
    decoder.reset();
    decoder = createDecoder(c);
    if (!decoder)
        return;
    ZLOG_DEBUG("DecoderImpl::setCodec, Using " << codecName(c) << " codec");
}

void DecoderImpl::decode(std::shared_ptr<Imagery::Image> in, std::shared_ptr<Imagery::Image> out)
{
    // No decoder after a codec value outside the four: the update is dropped.
    if (decoder)
        decoder->decode(std::move(in), std::move(out));
}

} // namespace ZyrCodec
