#include "CodecServant.h"

namespace TestPeer {

CodecServant::CodecServant(SenderParts& parts) : m_parts(parts) {}

void CodecServant::setCodec(ZyrCodec::ImageCodec codec, const Ice::Current&)
{
    {
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        m_parts.state.settings.codec = codec;
    }
    m_parts.state.log.add("Codec.setCodec", std::to_string(static_cast<int>(codec)));
}

ZyrCodec::ImageCodec CodecServant::getCodec(const Ice::Current&)
{
    ZyrCodec::ImageCodec codec;
    {
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        codec = m_parts.state.settings.codec;
    }
    m_parts.state.log.add("Codec.getCodec", std::to_string(static_cast<int>(codec)));
    return codec;
}

void CodecServant::setQualityFactor(Ice::Int quality, const Ice::Current&)
{
    {
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        m_parts.state.settings.qualityFactor = quality;
    }
    m_parts.state.log.add("Codec.setQualityFactor", std::to_string(quality));
}

Ice::Int CodecServant::getQualityFactor(const Ice::Current&)
{
    int quality;
    {
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        quality = m_parts.state.settings.qualityFactor;
    }
    m_parts.state.log.add("Codec.getQualityFactor", std::to_string(quality));
    return quality;
}

ZyrCodec::CodecList CodecServant::getSupportedCodecs(const Ice::Current&)
{
    ZyrCodec::CodecList codecs;
    {
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        codecs = m_parts.state.script.codecs;
    }
    std::string text;
    for (ZyrCodec::ImageCodec codec : codecs)
        text += (text.empty() ? "" : ",") + std::to_string(static_cast<int>(codec));
    m_parts.state.log.add("Codec.getSupportedCodecs", text);
    return codecs;
}

void CodecServant::setQualityBoost(bool isBoostEnabled, const Ice::Current&)
{
    {
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        m_parts.state.settings.qualityBoost = isBoostEnabled;
    }
    m_parts.state.log.add("Codec.setQualityBoost", isBoostEnabled ? "true" : "false");
}

} // namespace TestPeer
