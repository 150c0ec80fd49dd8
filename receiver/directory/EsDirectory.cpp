#include "EsDirectory.h"

#include "Logger.h"
#include "ZyrEsExceptions.h"

#include <mutex>

namespace Receiver {

EsDirectory* EsDirectory::Instance()
{
    static std::once_flag once;
    static EsDirectory* instance = nullptr;
    std::call_once(once, [] { instance = new EsDirectory(); });
    return instance;
}

void EsDirectory::installAsEnterpriseSettings()
{
    IEnterpriseSettings::setAccessor([]() -> IEnterpriseSettings* { return Instance(); });
}

void EsDirectory::setSettings(Dictionary&)
{
    ZLOG_ERROR("EsDirectory::setSettings: no enterprise directory service session");
    throw ZyrEs::SetUserSettingsException();
}

IEnterpriseSettings::Dictionary EsDirectory::getSettings(Dictionary&)
{
    ZLOG_ERROR("EsDirectory::getSettings: no enterprise directory service session");
    throw ZyrEs::GetUserSettingsException();
}

} // namespace Receiver
