#pragma once

#include "Logger.h"

#include <QRegExp>

#include <string>
#include <vector>

namespace ZyrClipboard {

// Applies a format-filter string ("|1|13|HTML Format|": entries between bars,
// each a regular expression) to format names: called once per name, it appends
// every name the filter accepts, unchanged, to a result list the caller owns.
// The first bar becomes "(" and the last ")", so the entries become the
// alternatives of one pattern that must match a whole name, case-sensitively;
// a string that makes an invalid pattern accepts nothing. Names are judged as
// ISO 8859-1 text up to their first NUL byte.
// Copies share the result list, which must outlive them; use from one thread.
class ClipboardFormatFilter final
{
public:
    ClipboardFormatFilter(const std::string& filter, std::vector<std::string>& accepted);

    void operator()(std::string type) const;

private:
    QRegExp m_pattern;
    std::vector<std::string>* m_accepted;
};

// Logs at DEBUG, in one line, label followed by each name of [first, last) and
// a bar, or by "no formats available" for an empty range.
template <class Iterator> void printFilterFormats(const char* label, Iterator first, Iterator last)
{
    if (!g_logger.isEnabled(ZyrUtilities::Log::DEBUG))
        return;
    std::string names;
    for (; first != last; ++first)
        names += *first + "|";
    if (names.empty())
        names = "no formats available";
    ZLOG_DEBUG(ZyrUtilities::utf8(label) << ZyrUtilities::utf8(names));
}

} // namespace ZyrClipboard
