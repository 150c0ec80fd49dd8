#pragma once

#include "Properties.h"

#include <string>

namespace ZyrUtilities {

// Keeps the user's settings between runs. An archive is made for one use (restore
// at start-up, save after the event loop) on the GUI thread and deleted at once.
// The key of a setting is m_group followed by its full name; values are texts.
template <class T>
class PropertiesArchive
{
public:
    PropertiesArchive(const std::string& name, bool isUserScope)
        : m_name(name), m_isUserScope(isUserScope)
    {
    }
    virtual ~PropertiesArchive() = default;
    PropertiesArchive(const PropertiesArchive&) = delete;
    PropertiesArchive& operator=(const PropertiesArchive&) = delete;

    virtual void save(const T& property) = 0;
    virtual void restore(T& property) = 0;
    // Writes the settings of the table whose saved flag is set.
    virtual void save(const Properties<T>& table) = 0;
    // Reads back every setting of the table.
    virtual void restore(Properties<T>& table) = 0;
    // Applies everything the archive holds, also names the table does not have yet
    // (through the table's setProperty).
    virtual void restoreAllFromArchive(Properties<T>& table) = 0;
    virtual void open() = 0;
    virtual void close() = 0;

protected:
    std::string m_name;
    bool m_isUserScope;
    std::string m_group;
};

} // namespace ZyrUtilities
