/*
 * Cuts a stream of byte chunks into lines and tests each line against one user. feed() gathers
 * bytes in m_line up to a newline, then endLine() counts, decodes and matches the line and empties
 * the buffer for the next one. Chunks must come in file order, and finish() must follow the last,
 * or an entry without a line end is lost.
 */
#include "DirectoryFileParser.h"

#include "Logger.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace Receiver {

namespace {

// Room for the longest line plus a byte order mark and a carriage return; a line
// that fills it is too long whatever follows.
constexpr std::size_t LineCapacity = DirectoryFileParser::MaxLineLength + 4;
const char ByteOrderMark[] = "\xEF\xBB\xBF";

// Splits at runs of white space; no empty fields.
QStringList splitFields(const QString& text)
{
    QStringList fields;
    int start = -1;
    // Runs one step past the last character, which counts as white space, so a field that reaches
    // the end of the text is closed too.
    for (int i = 0; i <= text.size(); ++i) {
        const bool isSpace = i == text.size() || text.at(i).isSpace();
        if (isSpace && start >= 0) {
            fields.append(text.mid(start, i - start));
            start = -1;
        } else if (!isSpace && start < 0) {
            start = i;
        }
    }
    return fields;
}

} // namespace

const char* const DirectoryFileParser::AnyDomain = "UNIX-DOMAIN";

DirectoryFileParser::DirectoryFileParser(const QString& userName, const QString& domain)
    : m_userName(userName), m_domain(domain)
{}

bool DirectoryFileParser::feed(const char* data, std::size_t size)
{
    while (size > 0 && !m_isFound) {
        const char* end = static_cast<const char*>(std::memchr(data, '\n', size));
        const std::size_t length = end ? static_cast<std::size_t>(end - data) : size;
        // Cannot wrap below zero, as m_line never grows past LineCapacity. With 1000 bytes held
        // the room is 3: a further 5 bytes add 3 and mark the line overlong.
        const std::size_t room = LineCapacity - m_line.size();
        m_line.append(data, std::min(length, room));
        if (length > room)
            m_isOverlong = true;
        if (!end)
            break;
        endLine();
        data = end + 1;
        size -= length + 1;
    }
    return m_isFound;
}

bool DirectoryFileParser::finish()
{
    // After a final newline the buffer is empty, so no extra line is counted.
    if (!m_isFound && (!m_line.empty() || m_isOverlong))
        endLine();
    return m_isFound;
}

void DirectoryFileParser::endLine()
{
    ++m_lineNumber;
    QString text;
    if (decodeLine(text))
        matchLine(text);
    m_line.clear();
    m_isOverlong = false;
}

bool DirectoryFileParser::decodeLine(QString& text)
{
    std::size_t begin = 0;
    std::size_t length = m_line.size();
    if (m_lineNumber == 1 && m_line.compare(0, 3, ByteOrderMark) == 0)
        begin = 3;
    if (length > begin && m_line[length - 1] == '\r')
        --length;
    length -= begin;
    const char* bytes = m_line.data() + begin;
    // Tested before the length limit, so an overlong comment line is dropped without a warning.
    if (length == 0 || bytes[0] == '#')
        return false;
    // Read in pieces, the tail of a long line would count as an entry of its own.
    if (m_isOverlong || length > MaxLineLength) {
        reportSkipped("is longer than 999 bytes");
        return false;
    }
    // The text ends at a zero byte; a broken sequence becomes U+FFFD.
    if (const void* zero = std::memchr(bytes, '\0', length))
        length = static_cast<std::size_t>(static_cast<const char*>(zero) - bytes);
    text = QString::fromUtf8(bytes, static_cast<int>(length));
    return !text.isEmpty();
}

void DirectoryFileParser::matchLine(const QString& text)
{
    const QStringList fields = splitFields(text);
    if (fields.size() < 3)
        return;
    // Only the file's field is upper-cased here; the constructor's userName and domain must
    // already be upper case to match.
    const bool isUser = fields.at(1).toUpper() == m_userName;
    const bool isDomain =
        m_domain == QLatin1String(AnyDomain) || fields.at(0).toUpper() == m_domain;
    if (!isUser || !isDomain)
        return;
    m_isFound = true;
    for (int i = 2; i < fields.size(); ++i)
        m_hosts.push_back(fields.at(i).toUtf8().toStdString());
}

void DirectoryFileParser::reportSkipped(const char* reason)
{
    if (m_reportedLines > MaxReportedLines)
        return;
    if (++m_reportedLines > MaxReportedLines)
        ZLOG_WARN(
            "DirectoryFileParser: further skipped lines of the directory file are not reported");
    else
        ZLOG_WARN("DirectoryFileParser: line " << m_lineNumber << " of the directory file "
                                               << reason << "; skipped");
}

} // namespace Receiver
