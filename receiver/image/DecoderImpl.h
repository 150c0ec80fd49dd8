#pragma once

#include "IDecoder.h"

#include <memory>
#include <vector>

namespace ZyrCodec {

// The codec layer of one session's image servant: remembers in which codec
// the sender's updates arrive, holds the one decoder for it, replaces it when
// an update names another codec, and hands every update to it.
// Thread: only the image servant calls it, under its monitor; no lock here.
class DecoderImpl
{
public:
    // Starts on RAW (and logs "DecoderImpl::setCodec, Using RAW codec" at DEBUG).
    DecoderImpl();
    virtual ~DecoderImpl();
    DecoderImpl(const DecoderImpl&) = delete;
    DecoderImpl& operator=(const DecoderImpl&) = delete;

    // Keeps the decoder when codec is the current one and a decoder exists;
    // otherwise makes a fresh one. A codec without a decoder leaves none, and
    // updates are then dropped with an ERROR line.
    void setCodec(int codec);
    int getCodec() const { return m_codec; }
    int getQualityFactor() const { return 65; }
    // NC, Ostrel2, JPEG-LS, RAW: what the receiver asks the sender for.
    std::vector<int> getSupportedCodecs() const { return m_supportedCodecs; }
    bool hasDecoder() const { return m_decoder != nullptr; }
    // The current decoder, for tests; null when there is none.
    const IDecoder* decoder() const { return m_decoder.get(); }

    // Hands the update to the current decoder (see IDecoder for the contract).
    void decode(const Imagery::Image& in, const Imagery::Image& out);

private:
    int m_codec = 0;
    std::vector<int> m_supportedCodecs;
    std::unique_ptr<IDecoder> m_decoder;
};

} // namespace ZyrCodec
