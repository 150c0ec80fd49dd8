/*
 * Picks single values out of lines that release files and system commands print, with no file
 * access of its own. The functions find their line by a text it contains, or by its place after a
 * section heading, and then cut the value out by word position or label. Input that lacks the line
 * gives an empty text or list, not an error, so callers test for emptiness.
 */
#include "MachineText.h"

#include "StringUtils.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace MachineText {

namespace {

bool contains(const std::string& text, const char* needle)
{
    return text.find(needle) != std::string::npos;
}

// The words of a line between runs of the separator characters.
std::vector<std::string> splitAt(const std::string& line, const char* separators)
{
    std::vector<std::string> words;
    // Runs of separators count as one, and leading or trailing ones give no empty word: "  a  b "
    // becomes "a" and "b".
    size_t start = line.find_first_not_of(separators);
    while (start != std::string::npos) {
        const size_t end = line.find_first_of(separators, start);
        words.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : line.find_first_not_of(separators, end);
    }
    return words;
}

// The index of the first line at or after from that contains needle, or the
// number of lines.
size_t findLine(const std::vector<std::string>& lines, size_t from, const char* needle)
{
    while (from < lines.size() && !contains(lines[from], needle))
        ++from;
    return from;
}

// The lines after the first that contains header and, after it, the first
// that contains section: the index of the first line after both.
size_t afterSection(const std::vector<std::string>& lines, const char* header, const char* section)
{
    // If either text is missing the result is the number of lines, so the callers' loops end
    // before their first step.
    const size_t headerLine = findLine(lines, 0, header);
    if (headerLine == lines.size())
        return lines.size();
    const size_t sectionLine = findLine(lines, headerLine + 1, section);
    return sectionLine == lines.size() ? lines.size() : sectionLine + 1;
}

// The fourth enclosure string: as read, or "0" for a number outside 0..256.
std::string boundedNumberText(const std::string& text)
{
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would be mistaken for
    // one of this call. "300" and "-1" become "0", "12" stays; text without digits converts to 0
    // and is returned unchanged.
    errno = 0;
    const long value = strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value > 256 || value < 0)
        return "0";
    return text;
}

} // namespace

// "Server release 5 (Final)" gives the name "Server release 5 ", with its trailing space, and the
// service "Final". The caller trims both.
ReleaseLine SplitRedHatRelease(const std::string& line)
{
    ReleaseLine release;
    const size_t paren = line.find('(');
    if (paren == std::string::npos) {
        release.name = line;
        return release;
    }
    release.name = line.substr(0, paren);
    std::string service = line.substr(paren);
    // Strips every leading "(" and then every trailing ")". For "()" nothing but ")" is left after
    // the first step, so the service is empty.
    const size_t first = service.find_first_not_of('(');
    service = first == std::string::npos ? std::string() : service.substr(first);
    const size_t last = service.find_last_not_of(')');
    release.service = last == std::string::npos ? std::string() : service.substr(0, last + 1);
    return release;
}

std::string SuseServicePack(const std::vector<std::string>& lines)
{
    // Starts at the second line because the first holds the product name. The first line with
    // PATCHLEVEL decides: "PATCHLEVEL = 3" gives "Service Pack 3".
    for (size_t i = 1; i < lines.size(); ++i) {
        if (!contains(lines[i], "PATCHLEVEL"))
            continue;
        const size_t equals = lines[i].find('=');
        if (equals == std::string::npos)
            return std::string();
        return "Service Pack " + TrimmedString(lines[i].substr(equals + 1));
    }
    return std::string();
}

std::string Words(const std::vector<std::string>& lines, const std::string& needle, int first, int last)
{
    for (const std::string& line : lines) {
        if (line.empty() || line.find(needle) == std::string::npos)
            continue;
        const std::vector<std::string> words = splitAt(line, " ");
        std::string result;
        // Positions count from 1 and those outside the line are skipped. Each word taken is
        // followed by a space, the last one too. Only the first matching line is used.
        for (int position = first; position <= last; ++position) {
            if (position >= 1 && static_cast<size_t>(position) <= words.size())
                result += words[static_cast<size_t>(position) - 1] + " ";
        }
        return result;
    }
    return std::string();
}

std::string LastLine(const std::vector<std::string>& lines)
{
    std::string result;
    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        const std::string trimmed = TrimString(line);
        // Each line that is not empty replaces the result so far, so the last one wins. It is cut
        // at its first tab or line break; without one, npos makes substr keep it whole.
        result = trimmed.substr(0, trimmed.find_first_of("\n\r\t"));
    }
    return result;
}

std::vector<std::string> DmiSystemLines(const std::vector<std::string>& lines)
{
    const size_t start = afterSection(lines, "DMI type 1", "System Information");
    std::vector<std::string> found;
    // Stops early when the output ends, so the caller may get fewer than four lines.
    for (size_t line = start; line < lines.size() && found.size() < 4; ++line)
        found.push_back(lines[line]);
    return found;
}

DmiEnclosure DmiEnclosureStrings(const std::vector<std::string>& lines)
{
    DmiEnclosure enclosure;
    std::string values[5];
    size_t line = afterSection(lines, "DMI type 204", "Strings");
    // Takes the five lines after the heading by position; lines that are missing leave their
    // values empty. The one at index 3 is range-checked as a number before it is trimmed.
    for (int i = 0; i < 5 && line < lines.size(); ++i, ++line)
        values[i] = i == 3 ? boundedNumberText(lines[line]) : TrimString(lines[line]);
    enclosure.string1 = TrimString(values[0]);
    enclosure.string2 = TrimString(values[1]);
    enclosure.string4 = TrimString(values[3]);
    enclosure.serialNumber = TrimString(values[4]);
    return enclosure;
}

std::string ValueAfterLabel(const std::vector<std::string>& lines, const std::string& label)
{
    for (const std::string& line : lines) {
        const size_t at = line.find(label);
        if (at == std::string::npos)
            continue;
        // The extra 1 skips the blank after the label. In "Asset Tag: A7" the label is 10
        // characters long, so the value starts at 11. A line that ends with the label has size 10,
        // and 11 > 10 gives "".
        const size_t start = at + label.size() + 1;
        return start <= line.size() ? line.substr(start) : std::string();
    }
    return std::string();
}

std::string SerialNumberLine(const std::vector<std::string>& lines)
{
    std::string value = ValueAfterLabel(lines, "Serial Number:");
    // Drops everything from the first tab on, then the white space at the end: "AB12 " before a
    // tab becomes "AB12". Blanks alone give "".
    value = value.substr(0, value.find('\t'));
    const size_t last = value.find_last_not_of(" \t\r\n\f\v");
    return last == std::string::npos ? std::string() : value.substr(0, last + 1);
}

std::string IfconfigHardwareAddress(const std::string& line)
{
    const std::vector<std::string> words = splitAt(line, " ");
    // In "eth0 Link encap:Ethernet HWaddr 00:11:22:33:44:55" the address is the fifth word.
    return words.size() >= 5 ? words[4] : std::string();
}

std::vector<std::string> RouteGateways(const std::vector<std::string>& routeLines)
{
    std::vector<std::string> gateways;
    for (const std::string& line : routeLines) {
        const std::vector<std::string> words = splitAt(line, " \t");
        if (words.size() >= 4 && contains(words[3], "G"))
            gateways.push_back(TrimString(words[1]));
    }
    return gateways;
}

} // namespace MachineText
