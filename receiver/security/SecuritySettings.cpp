#include "SecuritySettings.h"

#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"

namespace SecurityNS {

namespace {

const ZyrUtilities::QProperty* setting(const char* key)
{
    using Receiver::UserProperties;
    return ZyrUtilities::Singleton<UserProperties>::Instance()->getProperty(UserProperties::fullName(key));
}

} // namespace

int SecuritySettings::dialogTimeoutMs()
{
    const ZyrUtilities::QProperty* property = setting(Receiver::Keys::NetworkTimeoutDialog);
    return property ? property->slotGetValueAsInt() : 15000;
}

int SecuritySettings::securityCallTimeoutMs()
{
    return dialogTimeoutMs() + 5000;
}

bool SecuritySettings::isAlwaysPromptCredentialsEnabled()
{
    const ZyrUtilities::QProperty* property = setting(Receiver::Keys::IsAlwaysPromptCredentialsEnabled);
    return property && property->slotGetValueAsBool();
}

} // namespace SecurityNS
