/*
 * Looks up values in INI files by reading them line by line, with one line reader beneath all the
 * lookups. A lookup opens the file, moves to the section header and then reads on from there until
 * the next line that starts with "[". The value functions go through a shared key search and fall
 * back to the caller's default; the listing functions collect lines directly. Since each lookup
 * uses the line reader, it also changes the process-wide end-of-file flag, which describes the
 * latest read of whichever file that was.
 */
#include "ProfileReader.h"

#include "AsciiCase.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <memory>

namespace {

bool g_atEndOfFile = false;

struct FileCloser
{
    // unique_ptr skips its deleter for a null pointer, so fclose is not called when the file could
    // not be opened.
    void operator()(FILE* f) const { fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

FilePtr openProfile(const std::string& path)
{
    if (path.empty())
        return FilePtr();
    return FilePtr(fopen(path.c_str(), "r"));
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Reads lines up to the header "[section]"; false at the end of the file.
bool seekSection(FILE* file, const std::string& section)
{
    const std::string header = "[" + section + "]";
    std::string line;
    // On success the file stands just behind the header, so the caller's next read gives the
    // section's first line. The whole line has to match: a blank after "]" makes it a different
    // line.
    while (ReadProfileLine(file, line) >= 0)
        if (AsciiCase::equal(line, header))
            return true;
    return false;
}

bool isKeyLine(const std::string& line, const std::string& key)
{
    // The length test also guarantees that line[key.size()] below exists.
    if (key.empty() || line.size() <= key.size())
        return false;
    if (!AsciiCase::startsWith(line, key))
        return false;
    // The character after the key keeps a longer key from matching: "Port" accepts "Port=1" and
    // "Port =1" but not "Portal=1".
    const char next = line[key.size()];
    return next == '=' || isBlank(next);
}

// Finds the key line of the first section of that name. found tells whether the
// section exists; the result tells whether the key line exists.
bool findKeyLine(const std::string& path, const std::string& section, const std::string& key,
                 bool& opened, bool& found, std::string& keyLine)
{
    opened = found = false;
    FilePtr file = openProfile(path);
    if (!file)
        return false;
    opened = true;
    if (!seekSection(file.get(), section))
        return false;
    found = true;
    std::string line;
    while (ReadProfileLine(file.get(), line) >= 0) {
        // The next header ends the search, so a key that stands only in a second section of the
        // same name is not found.
        if (!line.empty() && line[0] == '[')
            return false;
        if (isKeyLine(line, key)) {
            keyLine = line;
            return true;
        }
    }
    return false;
}

// The text after the first "=" with leading blanks skipped; false without "=".
bool valueOf(const std::string& keyLine, std::string& value)
{
    // A line such as "Port 5" passes as a key line but has no "=", so the callers return their
    // default.
    const size_t eq = keyLine.find('=');
    if (eq == std::string::npos)
        return false;
    size_t start = eq + 1;
    while (start < keyLine.size() && isBlank(keyLine[start]))
        ++start;
    value = keyLine.substr(start);
    return true;
}

} // namespace

int ReadProfileLine(FILE* file, std::string& line)
{
    g_atEndOfFile = false;
    line.clear();
    // Tells an empty line, which returns 0, from the end of the file, which returns -1. A last
    // line without a line feed is still returned; the call after it gives -1.
    bool any = false;
    int c;
    while ((c = getc(file)) != EOF) {
        any = true;
        if (c == '\n')
            return static_cast<int>(line.size());
        if (c == '\r')
            continue;
        // Characters beyond the limit are read but not stored, so the next call starts at the next
        // real line.
        if (line.size() < ProfileLineLimit)
            line += static_cast<char>(c);
    }
    if (!any) {
        g_atEndOfFile = true;
        return -1;
    }
    return static_cast<int>(line.size());
}

bool ProfileAtEndOfFile()
{
    return g_atEndOfFile;
}

int GetProfileInt(const std::string& section, const std::string& key, int defaultValue,
                  const std::string& path)
{
    bool opened, found;
    std::string keyLine, value;
    // An empty value counts as missing here, whereas GetProfileString returns it as the empty
    // text.
    if (!findKeyLine(path, section, key, opened, found, keyLine) || !valueOf(keyLine, value) ||
        value.empty())
        return defaultValue;
    std::string digits;
    // Takes the leading run of digits and "-", at most 31 characters: "80abc" gives "80". When
    // nothing is collected, strtoll returns 0.
    for (size_t i = 0; i < value.size() && digits.size() < 31; ++i) {
        const char c = value[i];
        if (!isdigit(static_cast<unsigned char>(c)) && c != '-')
            break;
        digits += c;
    }
    // strtoll stops at its own 64-bit limits on overflow, so even a 31-digit number arrives with
    // the right sign and is then cut to the int range.
    const long long n = strtoll(digits.c_str(), nullptr, 10);
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, const std::string& path)
{
    bool opened, found;
    std::string keyLine, value;
    if (!findKeyLine(path, section, key, opened, found, keyLine) || !valueOf(keyLine, value))
        return defaultValue;
    size_t end = value.size();
    while (end > 1 && isBlank(value[end - 1])) // the first character is never removed
        --end;
    return value.substr(0, end);
}

std::vector<std::string> GetProfileSection(const std::string& section, const std::string& path)
{
    std::vector<std::string> lines;
    FilePtr file = openProfile(path);
    if (!file || !seekSection(file.get(), section))
        return lines;
    std::string line;
    while (ReadProfileLine(file.get(), line) >= 0) {
        if (!line.empty() && line[0] == '[')
            break;
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> GetProfileSectionNames(const std::string& path)
{
    std::vector<std::string> names;
    FilePtr file = openProfile(path);
    if (!file)
        return names;
    std::string line;
    // The lines are kept with their brackets, and the leading "[" alone decides; a missing "]"
    // does not exclude a line.
    while (ReadProfileLine(file.get(), line) >= 0)
        if (!line.empty() && line[0] == '[')
            names.push_back(line);
    return names;
}
