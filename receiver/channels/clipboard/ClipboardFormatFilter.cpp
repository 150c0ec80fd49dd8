/*
 * Turns a bar-separated filter string into one regular expression when built, then tests one
 * format name per call. Accepted names collect in the caller's list in the order of the calls.
 */
#include "ClipboardFormatFilter.h"

#include <QRegExpValidator>

#include <cstring>

namespace ZyrClipboard {

namespace {

// A narrow text as ISO 8859-1, up to its first NUL byte.
QString latin1UpToNul(const std::string& text)
{
    return QString::fromLatin1(text.c_str(), static_cast<int>(std::strlen(text.c_str())));
}

} // namespace

ClipboardFormatFilter::ClipboardFormatFilter(const std::string& filter, std::vector<std::string>& accepted)
    : m_accepted(&accepted)
{
    // "|1|13|HTML Format|" becomes "(1|13|HTML Format)". With a single bar, "a|b" becomes "a(b",
    // which is no valid pattern and so accepts nothing.
    std::string pattern = filter;
    std::string::size_type bar = pattern.find('|');
    if (bar != std::string::npos)
        pattern[bar] = '(';
    bar = pattern.rfind('|');
    if (bar != std::string::npos)
        pattern[bar] = ')';
    m_pattern.setPattern(latin1UpToNul(pattern));
}

void ClipboardFormatFilter::operator()(std::string type) const
{
    if (!m_pattern.isValid())
        return;
    const QRegExpValidator validator(m_pattern, nullptr);
    QString name = latin1UpToNul(type);
    int position = 0;
    // A name that is only the beginning of a match, such as "HTML" for "HTML Format", is rated
    // Intermediate and left out.
    if (validator.validate(name, position) == QValidator::Acceptable)
        m_accepted->push_back(type);
}

} // namespace ZyrClipboard
