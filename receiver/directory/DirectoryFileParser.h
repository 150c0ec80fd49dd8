#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

namespace Receiver {

// Finds the sender hosts of one user in the directory text file, fed as bytes.
//
// The format: UTF-8 text, one entry a line: domain, user name and one or more
// sender host names, separated by runs of white space. A line that begins with
// "#" is a comment; empty lines and lines with fewer than three fields are
// skipped. Domain and user name match without regard to case; the domain
// "UNIX-DOMAIN" on the asking side matches every domain. The first matching line
// wins. A line's text ends at its first zero byte; a broken UTF-8 sequence reads
// as U+FFFD. A line longer than MaxLineLength bytes is skipped whole with a WARN
// line (at most MaxReportedLines of them per file): read in pieces, its tail
// would be taken as another user's entry. A UTF-8 byte order mark at the start
// is ignored.
//
// Plain bytes in, no file system and no widgets: one object reads one file, on
// the thread that feeds it.
class DirectoryFileParser final
{
public:
    static constexpr std::size_t MaxLineLength = 999;
    static constexpr int MaxReportedLines = 10;
    // The domain of an asking user that matches every domain of the file.
    static const char* const AnyDomain; // "UNIX-DOMAIN"

    // userName and domain are compared with the upper-cased fields of each line.
    DirectoryFileParser(const QString& userName, const QString& domain);

    // Reads the next bytes of the file. True once the user's line is found: the
    // caller stops feeding then (further bytes are ignored).
    bool feed(const char* data, std::size_t size);
    // Ends the file (a last line may lack its line end). True when found.
    bool finish();

    bool isFound() const { return m_isFound; }
    // The host fields of the user's line, as UTF-8, in file order, duplicates
    // included; empty until found.
    const std::vector<std::string>& hosts() const { return m_hosts; }

private:
    void endLine();
    // The text of one line, or false when it is empty, a comment or too long.
    bool decodeLine(QString& text);
    void matchLine(const QString& text);
    void reportSkipped(const char* reason);

    const QString m_userName;
    const QString m_domain;
    std::string m_line; // bytes of the line being read, at most a few past the limit
    bool m_isOverlong = false;
    std::size_t m_lineNumber = 0;
    int m_reportedLines = 0;
    bool m_isFound = false;
    std::vector<std::string> m_hosts;
};

} // namespace Receiver
