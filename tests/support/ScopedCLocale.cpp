/*
 * Switches the whole process to a named C locale and puts the former one back on destruction. If
 * the system lacks the locale, it is compiled into a temporary folder and tried once more.
 */
#include "ScopedCLocale.h"

#include "ChildProcess.h"
#include "TempDir.h"

#include <clocale>
#include <cstdlib>
#include <map>
#include <memory>

namespace TestSupport {

namespace {

// "tr_TR.UTF-8" compiled with localedef into a folder of this program's, which LOCPATH then
// names; false when localedef or the locale's source is missing.
bool compileLocale(const std::string& name)
{
    // Failures are remembered too, so localedef runs at most once per name; the static folder
    // keeps compiled locales until the program ends.
    static std::map<std::string, bool> made;
    static std::unique_ptr<TempDir> folder;
    const auto known = made.find(name);
    if (known != made.end())
        return known->second;
    const std::string::size_type dot = name.find('.');
    const std::string localedef = findProgram("localedef");
    bool ok = false;
    if (dot != std::string::npos && !localedef.empty()) {
        if (!folder)
            folder = std::make_unique<TempDir>();
        // "tr_TR.UTF-8" becomes -i tr_TR -f UTF-8.
        ChildProcess run(
            localedef,
            {"-c", "-i", name.substr(0, dot), "-f", name.substr(dot + 1), folder->file(name)}, {},
            folder->path());
        // localedef may exit nonzero on mere warnings, so the LC_CTYPE file decides.
        ok = run.waitExit(120000) >= 0 && fileExists(folder->file(name) + "/LC_CTYPE");
        if (ok)
            setenv("LOCPATH", folder->path().c_str(), 1);
    }
    made[name] = ok;
    return ok;
}

} // namespace

ScopedCLocale::ScopedCLocale(const std::string& name)
{
    const char* current = std::setlocale(LC_ALL, nullptr);
    // Copied, because later setlocale calls may overwrite the returned string.
    m_saved = current ? current : "C";
    m_active = std::setlocale(LC_ALL, name.c_str()) != nullptr ||
               (compileLocale(name) && std::setlocale(LC_ALL, name.c_str()) != nullptr);
}

ScopedCLocale::~ScopedCLocale()
{
    std::setlocale(LC_ALL, m_saved.c_str());
}

} // namespace TestSupport
