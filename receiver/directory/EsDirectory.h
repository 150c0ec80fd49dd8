#pragma once

#include "IEnterpriseSettings.h"

namespace Receiver {

// The enterprise directory: the sender list and the user's settings kept by the
// enterprise directory service. For now only the settings seam the enterprise
// archive needs, with no service behind it: every call fails as an unreachable
// service does (ERROR line, then SetUserSettingsException or
// GetUserSettingsException). The sender-directories work fills it in.
// Process-wide through Instance(); GUI thread.
class EsDirectory final : public IEnterpriseSettings
{
public:
    static EsDirectory* Instance();

    // Makes this directory the store that enterprise archives use
    // (IEnterpriseSettings::setAccessor). Called once at start-up.
    static void installAsEnterpriseSettings();

    void setSettings(Dictionary& settings) override;
    Dictionary getSettings(Dictionary& defaults) override;

private:
    EsDirectory() = default;
};

} // namespace Receiver
