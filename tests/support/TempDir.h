#pragma once

#include <string>

namespace TestSupport {

// A fresh directory under $TMPDIR (or base), removed with everything in it on destruction.
// A Unix socket's path holds at most 107 bytes: tests that make one pass "/tmp", since
// $TMPDIR may be long.
class TempDir
{
public:
    explicit TempDir(const std::string& base = std::string());
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    // Writes text to name inside the directory and returns the full path.
    std::string write(const std::string& name, const std::string& text) const;

private:
    std::string m_path;
};

// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

// Points HOME and XDG_CONFIG_HOME at a temporary directory for its lifetime.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    const std::string& path() const { return m_dir.path(); }

private:
    TempDir m_dir;
    std::string m_oldHome;
    std::string m_oldConfig;
    bool m_hadHome;
    bool m_hadConfig;
};

} // namespace TestSupport
