#include "LensServant.h"

namespace TestPeer {

LensServant::LensServant(SenderParts& parts) : m_parts(parts) {}

bool LensServant::isLensEnabled(const Ice::Current&)
{
    bool enabled;
    {
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        enabled = m_parts.state.script.lensEnabled;
    }
    m_parts.state.log.add("Lens.isLensEnabled", enabled ? "true" : "false");
    return enabled;
}

Sender::IIceLensViewport LensServant::getLensViewport(const Ice::Current&)
{
    Sender::IIceLensViewport viewport;
    {
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        viewport = m_parts.state.script.lensViewport;
    }
    m_parts.state.log.add("Lens.getLensViewport", std::to_string(viewport.size()));
    return viewport;
}

} // namespace TestPeer
