#pragma once

#include <map>
#include <mutex>
#include <string>

// The client's own key-value file between runs, "$HOME/.morvdc_int.tarnix"
// ("~/.morvdc_int.tarnix" under the working directory when HOME is unset): the
// receiver's process id (Application.ProcessId.Lumo), the main window position
// and the disclaimer switch. One "key=value" line per entry, split at the first
// "="; the first of repeated keys counts. A key given to a Get or Set names the
// first entry, in key order, whose key contains it (a Set adds the key when no
// entry does). Changes stay in memory until SaveSettings or SaveAndClear; a
// process-id entry holding "-1" is left out of the file. Used on the GUI thread and, through
// _g_SetInternalSetting, on connection threads: an internal mutex serialises.
class InternalSettings
{
public:
    InternalSettings(); // builds the path, then loads
    virtual ~InternalSettings();

    void LoadSettings();
    void SaveSettings();
    void SaveAndClear();

    std::string GetString(const std::string& key); // "-1" when absent
    int GetInt(const std::string& key);            // -1 when absent
    bool GetBool(const std::string& key);          // "true", "True", "TRUE" or "1"
    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int value);

private:
    void saveLocked();
    // The first entry in key order whose key contains text; called locked.
    std::map<std::string, std::string>::iterator firstContaining(const std::string& text);

    std::map<std::string, std::string> m_entries;
    std::string m_path;
    std::mutex m_mutex;
};
