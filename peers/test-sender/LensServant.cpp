/*
 * Answers lens queries from the script in the shared sender state and logs what was answered.
 */
#include "LensServant.h"

namespace TestPeer {

LensServant::LensServant(SenderParts& parts) : m_parts(parts) {}

bool LensServant::isLensEnabled(const Ice::Current&)
{
    // Read once, so the log and the reply agree even if the script changes in between.
    const bool enabled = m_parts.state.read([](const SenderState& s) { return s.script.lensEnabled; });
    m_parts.state.log.add("Lens.isLensEnabled", enabled ? "true" : "false");
    return enabled;
}

Sender::IIceLensViewport LensServant::getLensViewport(const Ice::Current&)
{
    const Sender::IIceLensViewport viewport =
        m_parts.state.read([](const SenderState& s) { return s.script.lensViewport; });
    m_parts.state.log.add("Lens.getLensViewport", std::to_string(viewport.size()));
    return viewport;
}

} // namespace TestPeer
