/*
 * Looks up the network error time-out among the user properties by its full name, and gives 30000
 * when no such property exists.
 */
#include "SessionSettings.h"

#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"

namespace Receiver {

int SessionSettings::errorTimeoutMs()
{
    const ZyrUtilities::QProperty* property = ZyrUtilities::Singleton<UserProperties>::Instance()->getProperty(
        UserProperties::fullName(Keys::NetworkTimeoutError));
    return property ? property->slotGetValueAsInt() : 30000;
}

} // namespace Receiver
