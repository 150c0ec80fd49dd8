/*
 * Looks settings up by name in the table on each call; the key variants build the full name and
 * share the by-name lookups. The fallback answers only for a property that is not found, not for
 * one whose text fails to convert.
 */
#include "ViewSettings.h"

#include "QProperty.h"
#include "UserProperties.h"

namespace Receiver {

bool ViewSettings::boolValue(UserProperties& table, const std::string& key, bool fallback)
{
    return boolByName(table, UserProperties::fullName(key), fallback);
}

int ViewSettings::intValue(UserProperties& table, const std::string& key, int fallback)
{
    return intByName(table, UserProperties::fullName(key), fallback);
}

bool ViewSettings::boolByName(UserProperties& table, const std::string& fullName, bool fallback)
{
    const ZyrUtilities::QProperty* property = table.getProperty(fullName);
    return property ? property->slotGetValueAsBool() : fallback;
}

int ViewSettings::intByName(UserProperties& table, const std::string& fullName, int fallback)
{
    const ZyrUtilities::QProperty* property = table.getProperty(fullName);
    return property ? property->slotGetValueAsInt() : fallback;
}

bool ViewSettings::setByName(UserProperties& table, const std::string& fullName, const std::string& text)
{
    ZyrUtilities::QProperty* property = table.getProperty(fullName);
    // An unknown name is not added. True means the property was found, not that it accepted the
    // text.
    if (!property)
        return false;
    std::string value = text;
    property->slotSetValue(value);
    return true;
}

} // namespace Receiver
