#pragma once

#include "SenderParts.h"

#include <ICodecIntf.h>

namespace TestPeer {

// The sender's codec interface, ZyrCodec::ICodecIntf: offers the script's codec
// list and keeps the codec, quality factor and boost the receiver sets (the frame
// pump codes its frames with the chosen codec). Dispatch threads.
class CodecServant final : public ZyrCodec::ICodecIntf
{
public:
    explicit CodecServant(SenderParts& parts);

    void setCodec(ZyrCodec::ImageCodec codec, const Ice::Current& current) override;
    ZyrCodec::ImageCodec getCodec(const Ice::Current& current) override;
    void setQualityFactor(Ice::Int quality, const Ice::Current& current) override;
    Ice::Int getQualityFactor(const Ice::Current& current) override;
    ZyrCodec::CodecList getSupportedCodecs(const Ice::Current& current) override;
    void setQualityBoost(bool isBoostEnabled, const Ice::Current& current) override;

private:
    SenderParts& m_parts;
};

} // namespace TestPeer
