/*
 * Serves the receiver's codec calls from the sender's shared state. Setters store the value as it
 * came, getters copy one out, and each call then leaves a log entry. What is set here lands in the
 * settings, where other users of the same SenderParts can read it.
 */
#include "CodecServant.h"

namespace TestPeer {

CodecServant::CodecServant(SenderParts& parts) : m_parts(parts) {}

void CodecServant::setCodec(ZyrCodec::ImageCodec codec, const Ice::Current&)
{
    m_parts.state.write([&](SenderState& s) { s.settings.codec = codec; });
    m_parts.state.log.add("Codec.setCodec", std::to_string(static_cast<int>(codec)));
}

ZyrCodec::ImageCodec CodecServant::getCodec(const Ice::Current&)
{
    // Copied once, so the logged and the returned codec agree even if another dispatch thread sets
    // a new one in between.
    const ZyrCodec::ImageCodec codec = m_parts.state.read([](const SenderState& s) { return s.settings.codec; });
    m_parts.state.log.add("Codec.getCodec", std::to_string(static_cast<int>(codec)));
    return codec;
}

void CodecServant::setQualityFactor(Ice::Int quality, const Ice::Current&)
{
    m_parts.state.write([&](SenderState& s) { s.settings.qualityFactor = quality; });
    m_parts.state.log.add("Codec.setQualityFactor", std::to_string(quality));
}

Ice::Int CodecServant::getQualityFactor(const Ice::Current&)
{
    const int quality = m_parts.state.read([](const SenderState& s) { return s.settings.qualityFactor; });
    m_parts.state.log.add("Codec.getQualityFactor", std::to_string(quality));
    return quality;
}

ZyrCodec::CodecList CodecServant::getSupportedCodecs(const Ice::Current&)
{
    // Read from the script, not the settings: setCodec neither changes this list nor checks its
    // codec against it.
    const ZyrCodec::CodecList codecs = m_parts.state.read([](const SenderState& s) { return s.script.codecs; });
    m_parts.state.log.add("Codec.getSupportedCodecs", joinedValues(codecs));
    return codecs;
}

void CodecServant::setQualityBoost(bool isBoostEnabled, const Ice::Current&)
{
    m_parts.state.write([&](SenderState& s) { s.settings.qualityBoost = isBoostEnabled; });
    m_parts.state.log.add("Codec.setQualityBoost", isBoostEnabled ? "true" : "false");
}

} // namespace TestPeer
