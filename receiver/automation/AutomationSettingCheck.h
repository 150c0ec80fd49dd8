#pragma once

#include <string>

namespace ZyrTralvic {

// The checks on values that a controlling program writes through the automation
// interface, for the settings whose value the receiver later runs or writes to:
// Browser.Name (the program the Help button starts) must be empty, an executable
// file given by absolute path, or the name of an executable file found on PATH;
// Log.Filename (the file the log is written to) must be an absolute path whose
// place, links resolved, lies under the user's home directory. Other settings
// are not checked here. Any thread; reads the file system and the environment.
class AutomationSettingCheck final
{
public:
    AutomationSettingCheck() = delete;

    // Empty when value may be written to the setting of that full name;
    // otherwise the reason it may not.
    static std::string refusal(const std::string& name, const std::string& value);
};

} // namespace ZyrTralvic
