#pragma once

#include <string>

namespace Receiver {

class UserProperties;

// Reads one named setting of the receiver's table by key ("IsMenubarEnabled") or
// by full name, with a fallback for a setting that is missing (a text that does
// not convert reads as the setting's own rule says: 0 for an int). Any thread;
// nothing is cached.
class ViewSettings final
{
public:
    ViewSettings() = delete;

    static bool boolValue(UserProperties& table, const std::string& key, bool fallback);
    static int intValue(UserProperties& table, const std::string& key, int fallback);
    static bool boolByName(UserProperties& table, const std::string& fullName, bool fallback);
    static int intByName(UserProperties& table, const std::string& fullName, int fallback);
    // Writes text into the setting of that full name; false when there is none.
    static bool setByName(UserProperties& table, const std::string& fullName, const std::string& text);
};

} // namespace Receiver
