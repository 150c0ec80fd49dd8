/*
 * Keeps a sorted string map in memory and mirrors it to a text file. The constructor fills the
 * map; from then on the Get and Set calls touch only the map, and saveLocked rewrites the whole
 * file from it. saveLocked and firstContaining expect the caller to hold m_mutex. That mutex is
 * not recursive, so GetInt, GetBool and SetInt take no lock themselves and leave it to the string
 * calls.
 */
#include "InternalSettings.h"

#include "DebugLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

InternalSettings::InternalSettings()
{
    const char* home = getenv("HOME");
    m_path = std::string(home ? home : "~") + "/.morvdc_int.tarnix";
    LoadSettings();
}

InternalSettings::~InternalSettings() = default;

void InternalSettings::LoadSettings()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::ifstream file(m_path);
    if (!file)
        return;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // The line "a=b=c" gives key "a" and value "b=c"; spaces around either part are kept.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        CxDebugLog("InternalSettings::LoadSettings(): Adding %s=%s\n", key.c_str(), value.c_str());
        // emplace leaves an existing key alone, so loading again adds missing keys but does not
        // undo values changed in memory.
        m_entries.emplace(key, value);
    }
}

void InternalSettings::SaveSettings()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    saveLocked();
}

void InternalSettings::saveLocked()
{
    // O_NOFOLLOW makes the open fail when the path itself is a symbolic link. Mode 0600 applies
    // only when the file is created.
    const int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    FILE* file = fdopen(fd, "w");
    if (!file) {
        close(fd);
        return;
    }
    for (const auto& [key, value] : m_entries) {
        if (key.find("ProcessId") != std::string::npos && value == "-1")
            continue;
        CxDebugLog("InternalSettings::SaveSettings(): Saving %s=%s\n", key.c_str(), value.c_str());
        fprintf(file, "%s=%s\n", key.c_str(), value.c_str());
    }
    // Closes fd too, which the stream took over in fdopen.
    fclose(file);
}

void InternalSettings::SaveAndClear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    saveLocked();
    m_entries.clear();
}

std::map<std::string, std::string>::iterator InternalSettings::firstContaining(const std::string& text)
{
    // With the keys "A.Width" and "B.Width", the text "Width" finds "A.Width".
    return std::find_if(m_entries.begin(), m_entries.end(),
                        [&](const auto& entry) { return entry.first.find(text) != std::string::npos; });
}

std::string InternalSettings::GetString(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = firstContaining(key);
    return it == m_entries.end() ? std::string("-1") : it->second;
}

int InternalSettings::GetInt(const std::string& key)
{
    // Text that does not start with a number gives 0, while an absent key gives -1.
    return static_cast<int>(strtol(GetString(key).c_str(), nullptr, 10));
}

bool InternalSettings::GetBool(const std::string& key)
{
    const std::string value = GetString(key);
    return value == "true" || value == "True" || value == "TRUE" || value == "1";
}

void InternalSettings::SetString(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = firstContaining(key);
    if (it == m_entries.end())
        m_entries.emplace(key, value);
    else
        it->second = value;
}

void InternalSettings::SetInt(const std::string& key, int value)
{
    SetString(key, std::to_string(value));
}
