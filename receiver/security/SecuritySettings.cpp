/*
 * Reads the logon settings through the process-wide UserProperties and keeps no copy, so each call
 * works from the property as it stands then. The security call's time-out is built on the prompt's
 * and so outlasts it.
 */
#include "SecuritySettings.h"

#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"

#include <algorithm>
#include <limits>

namespace SecurityNS {

namespace {

// What the security proxy's time-out adds to the prompt's.
constexpr int kSecurityCallMargin = 5000;

const ZyrUtilities::QProperty* setting(const char* key)
{
    using Receiver::UserProperties;
    return ZyrUtilities::Singleton<UserProperties>::Instance()->getProperty(UserProperties::fullName(key));
}

} // namespace

int SecuritySettings::dialogTimeoutMs()
{
    const ZyrUtilities::QProperty* property = setting(Receiver::Keys::NetworkTimeoutDialog);
    const int value = property ? property->slotGetValueAsInt() : 15000;
    // The upper bound leaves room for the margin: 2147483647 becomes 2147478647, and adding 5000
    // then gives INT_MAX instead of overflowing.
    return std::clamp(value, 0, std::numeric_limits<int>::max() - kSecurityCallMargin);
}

int SecuritySettings::securityCallTimeoutMs()
{
    return dialogTimeoutMs() + kSecurityCallMargin;
}

bool SecuritySettings::isAlwaysPromptCredentialsEnabled()
{
    const ZyrUtilities::QProperty* property = setting(Receiver::Keys::IsAlwaysPromptCredentialsEnabled);
    return property && property->slotGetValueAsBool();
}

} // namespace SecurityNS
