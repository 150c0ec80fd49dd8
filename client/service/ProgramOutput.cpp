#include "ProgramOutput.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Splits what a stream yields into lines, each cut to the limit.
class LineCollector
{
public:
    LineCollector(std::vector<std::string>& lines, size_t maxLineLength, size_t maxLines)
        : m_lines(lines)
        , m_maxLineLength(maxLineLength)
        , m_maxLines(maxLines)
    {
    }
    void Add(const char* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == '\n') {
                Finish();
            } else if (m_current.size() < m_maxLineLength) {
                m_current.push_back(data[i]);
            }
        }
    }
    void Finish()
    {
        if (m_lines.size() < m_maxLines)
            m_lines.push_back(m_current);
        m_current.clear();
    }
    bool Full() const { return m_lines.size() >= m_maxLines; }
    void End()
    {
        if (!m_current.empty())
            Finish();
    }

private:
    std::vector<std::string>& m_lines;
    std::string m_current;
    const size_t m_maxLineLength;
    const size_t m_maxLines;
};

void collect(int fd, LineCollector& collector)
{
    char buffer[4096];
    while (!collector.Full()) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            collector.Add(buffer, static_cast<size_t>(got));
        } else if (got < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    collector.End();
}

} // namespace

ProgramOutput RunCommand(const std::string& command, size_t maxLineLength, size_t maxLines)
{
    ProgramOutput output;
    // Close-on-exec: a receiver or rdesktop started meanwhile keeps no end of
    // the pipe, so the command still meets SIGPIPE once reading stops.
    FILE* stream = popen(command.c_str(), "re");
    if (!stream)
        return output;
    output.started = true;
    LineCollector collector(output.lines, maxLineLength, maxLines);
    collect(fileno(stream), collector);
    pclose(stream); // a command still writing ends on SIGPIPE
    return output;
}

FileLines ReadFileLines(const std::string& path, size_t maxLineLength, size_t maxLines)
{
    FileLines file;
    // Non-blocking, so that a FIFO in the file's place cannot hold the caller.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return file;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return file;
    }
    file.opened = true;
    LineCollector collector(file.lines, maxLineLength, maxLines);
    collect(fd, collector);
    close(fd);
    return file;
}
