/*
 * Gives tests a private directory and, through TempHome, a home of their own. TempDir makes its
 * folder in the constructor and deletes it in the destructor. TempHome saves two environment
 * variables, points them into such a folder and restores them when it goes.
 */
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace TestSupport {

TempDir::TempDir(const std::string& base)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        (base.empty() ? std::string(tmp && *tmp ? tmp : "/tmp") : base) + "/tralvic-test-XXXXXX";
    // mkdtemp writes the unique letters over the X's in place, so afterwards pattern is the real
    // path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("TempDir: mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& text) const
{
    const std::string path = file(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool fileExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

namespace {
bool saveVar(const char* name, std::string& value)
{
    const char* v = std::getenv(name);
    if (v)
        value = v;
    return v != nullptr;
}

void restoreVar(const char* name, bool had, const std::string& value)
{
    if (had)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}
} // namespace

// Members are built in declaration order, so the strings exist before saveVar fills them.
TempHome::TempHome()
    : m_hadHome(saveVar("HOME", m_oldHome)), m_hadConfig(saveVar("XDG_CONFIG_HOME", m_oldConfig))
{
    setenv("HOME", m_dir.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_dir.path() + "/.config").c_str(), 1);
}

TempHome::~TempHome()
{
    restoreVar("HOME", m_hadHome, m_oldHome);
    restoreVar("XDG_CONFIG_HOME", m_hadConfig, m_oldConfig);
}

} // namespace TestSupport
