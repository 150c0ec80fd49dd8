#pragma once

#include "IDecoder.h"

#include <ICodecIntf.h>

#include <memory>
#include <string>

namespace ZyrCodec {

// The receiver's side of the codec interface: the same six operations as the
// sender's codec interface, for a local object that only our own code calls
// (never added to an object adapter; pass Ice::emptyCurrent). Holds the
// current codec and the list the receiver supports; everything else does
// nothing here. Thread: the image servant's monitor serialises all calls.
class CodecImpl : public ICodecIntf
{
public:
    CodecImpl();
    ~CodecImpl() override;

    void setCodec(ImageCodec, const Ice::Current&) override {}
    ImageCodec getCodec(const Ice::Current&) override { return codec; }
    void setQualityFactor(Ice::Int, const Ice::Current&) override {}
    Ice::Int getQualityFactor(const Ice::Current&) override { return 65; }
    // NC, Ostrel2, JPEG-LS, RAW.
    CodecList getSupportedCodecs(const Ice::Current&) override { return supportedCodecs; }
    void setQualityBoost(bool, const Ice::Current&) override {}

    virtual void setPreferredCodec(const std::string&) = 0;
    virtual void encode(char*, int, int, int, int, int, char*, int*) {}
    virtual void decode(std::shared_ptr<Imagery::Image>, std::shared_ptr<Imagery::Image>) {}
    virtual void setQualityFactorInternally(int) {}
    virtual void setQualityBoostInternally(bool) {}
    virtual void getQualityFactorInternally(int&, int&) {}
    virtual void getQualityBoostInternally(bool&, bool&) {}
    virtual void setAdaptiveRleInternally(bool) {}
    virtual void restoreQualitySettings() {}

protected:
    ImageCodec codec = CodecRaw;
    CodecList supportedCodecs;
};

// The codec layer of one session's image servant: remembers in which codec
// the sender's updates arrive, holds the one decoder for it (see IDecoder),
// replaces it when an update names another codec, and hands every update on.
// Owned by the servant (never by an Ice handle).
class DecoderImpl final : public CodecImpl
{
public:
    // Starts on RAW (logs "DecoderImpl::setCodec, Using RAW codec" at DEBUG).
    DecoderImpl();
    ~DecoderImpl() override;

    // Keeps the decoder when c is the current codec and a decoder exists;
    // otherwise a fresh one. A value outside 0..3 leaves none; updates are
    // then dropped.
    void setCodec(ImageCodec c, const Ice::Current& = Ice::emptyCurrent) override;
    ImageCodec getCodec(const Ice::Current& = Ice::emptyCurrent) override { return codec; }
    Ice::Int getQualityFactor(const Ice::Current& = Ice::emptyCurrent) override { return 65; }
    void setPreferredCodec(const std::string&) override {}
    // Hands both records on to the current decoder; without one (after a
    // value outside 0..3) the update is dropped.
    void decode(std::shared_ptr<Imagery::Image> in, std::shared_ptr<Imagery::Image> out) override;

private:
    std::unique_ptr<IDecoder> decoder;
};

} // namespace ZyrCodec
