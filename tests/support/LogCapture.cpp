/*
 * Sends the global logger's output to a file while the object lives, and reads that file anew for
 * each query. The logger is shared by the process, and the destructor sets it to no output and
 * INFO, whatever was set before.
 */
#include "LogCapture.h"

#include "Logger.h"

#include <sstream>

namespace TestSupport {

LogCapture::LogCapture(int level) : m_path(m_dir.file("test.log"))
{
    g_logger.setFile(m_path.c_str(), ZyrUtilities::Log::APPEND, 0);
    g_logger.setLevel(level);
}

LogCapture::~LogCapture()
{
    g_logger.setFile(nullptr, ZyrUtilities::Log::NO_OUTPUT, 0);
    g_logger.setLevel(ZyrUtilities::Log::INFO);
}

std::string LogCapture::text() const
{
    return readFile(m_path);
}

std::vector<std::string> LogCapture::lines() const
{
    std::vector<std::string> result;
    std::istringstream in(text());
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// Searches the file as one string, so a needle may span lines.
bool LogCapture::contains(const std::string& needle) const
{
    return text().find(needle) != std::string::npos;
}

} // namespace TestSupport
