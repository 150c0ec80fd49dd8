#pragma once

#include "TempDir.h"

#include <string>
#include <vector>

namespace TestSupport {

// Sends g_logger to a file of its own at the given level for its lifetime, and
// reads back what was written. Restores "no output" and INFO afterwards.
class LogCapture
{
public:
    explicit LogCapture(int level = 5);
    ~LogCapture();

    std::string text() const;
    std::vector<std::string> lines() const;
    // True when some line contains needle.
    bool contains(const std::string& needle) const;
    const std::string& path() const { return m_path; }

private:
    TempDir m_dir;
    std::string m_path;
};

} // namespace TestSupport
