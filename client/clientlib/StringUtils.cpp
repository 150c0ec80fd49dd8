/*
 * Converts, trims, compares and scrambles text for the rest of the client. The trimming functions
 * mostly end in one shared helper, and their wide variants first convert to narrow text through a
 * fixed static buffer, so they inherit its 255-byte limit and its need for one caller at a time.
 * The version check reads numeric fields instead of comparing text. Scrambling and unscrambling
 * are exact inverses and have to be changed together.
 */
#include "StringUtils.h"

#include "AsciiCase.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

const char* const ProgramVersion = "3.2.0.0";

namespace {

// Both sets hold the same four characters; their order has no effect on the searches.
const char* const TrimBlanks = " \t\r\n";
const char* const TrimmedBlanks = " \n\r\t";
constexpr unsigned char ScrambleOffset = 0x2B;

// An all-blank text gives "", which also keeps the subtraction below from working with npos.
std::string trimWith(const std::string& text, const char* blanks)
{
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The first three dotted fields (empty fields dropped), each read as strtol does.
void versionFields(const std::string& text, long fields[3])
{
    fields[0] = fields[1] = fields[2] = 0;
    int n = 0;
    size_t pos = 0;
    // Allowing pos to equal the size covers a trailing dot: "3." ends with an empty field, which
    // is dropped. Empty fields use up no slot, so "3..2" reads as 3, 2, 0, and reading stops after
    // three fields.
    while (pos <= text.size() && n < 3) {
        const size_t dot = text.find('.', pos);
        const std::string field = text.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
        if (!field.empty())
            fields[n++] = strtol(field.c_str(), nullptr, 10);
        if (dot == std::string::npos)
            break;
        pos = dot + 1;
    }
}

} // namespace

std::string GetVersionString()
{
    const std::string version(ProgramVersion);
    const size_t dot = version.rfind('.');
    return dot == std::string::npos ? version : version.substr(0, dot);
}

int CompareNoCase(const std::string& a, const std::string& b)
{
    return AsciiCase::compare(a, b);
}

int FindStringIndex(const char* const* table, int count, const char* text)
{
    if (!table || !text)
        return -1;
    // Null entries are skipped but still count for the index. The table's order matters, since the
    // first entry that begins with text wins.
    for (int i = 0; i < count; ++i)
        if (table[i] && AsciiCase::startsWith(table[i], text))
            return i;
    return -1;
}

long StringToInt(const std::string& text)
{
    // Base 0 lets the prefix choose the base: "0x1F" gives 31, "010" gives 8 and "12" gives 12.
    return StringToInt(text, 0);
}

long StringToInt(const std::string& text, int base)
{
    // A value outside the 32-bit range stops at its limit, as strtol's own
    // range does where long has 32 bits: 4294967295 is no -1 ("not given")
    // once its caller keeps 32 bits of it.
    const long value = strtol(text.c_str(), nullptr, base);
    return std::clamp<long>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

unsigned short StringToUShort(const std::string& text, int base)
{
    // The cast keeps the low 16 bits and does not saturate, unlike StringToInt: "65537" gives 1.
    return static_cast<unsigned short>(strtoul(text.c_str(), nullptr, base));
}

std::string IntToString(int value)
{
    return std::to_string(value);
}

std::string CopyString(const std::string& text)
{
    return text;
}

std::string StringFromCString(const char* text)
{
    return text ? std::string(text) : std::string();
}

std::string StringFromWideCString(const wchar_t* text)
{
    return text ? std::string(WideToNarrow(text)) : std::string();
}

const char* WideToNarrow(const wchar_t* text)
{
    // Every call overwrites this buffer, so a pointer from an earlier call then shows the new
    // text.
    static char buffer[256];
    if (!text)
        return nullptr;
    memset(buffer, 0, sizeof buffer);
    // wcstombs writes no terminator when it fills its limit; the last byte, left zero by memset,
    // ends the text then. If a character cannot be converted, the partial output is dropped and
    // the result is "".
    if (wcstombs(buffer, text, sizeof buffer - 1) == static_cast<size_t>(-1))
        buffer[0] = '\0';
    return buffer;
}

const wchar_t* NarrowToWide(const char* text)
{
    static wchar_t buffer[256];
    if (!text)
        return nullptr;
    wmemset(buffer, 0, 256);
    // The limit of mbstowcs counts wide characters. The byte length is never smaller than their
    // number, so it suffices for the whole text, and 255 leaves room for the terminator.
    size_t n = strlen(text);
    if (n > 255)
        n = 255;
    if (mbstowcs(buffer, text, n) == static_cast<size_t>(-1))
        buffer[0] = L'\0';
    buffer[255] = L'\0';
    return buffer;
}

std::string JoinStrings(const std::vector<std::string>& items)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ", ";
        out += items[i];
    }
    return out;
}

std::string TrimString(const std::string& text)
{
    if (text.find_first_not_of(TrimBlanks) == std::string::npos)
        return text; // "" stays "", an all-blank text comes back unchanged
    return trimWith(text, TrimBlanks);
}

std::string TrimLeft(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
        if (!isspace(static_cast<unsigned char>(text[i])))
            return text.substr(i);
    // Reached only for an empty or all-blank text, which comes back unchanged, while TrimRight
    // gives "" for it.
    return text;
}

std::string TrimRight(const std::string& text)
{
    // i is a length, not an index, so the unsigned counter can stop at 0 without wrapping round.
    for (size_t i = text.size(); i > 0; --i)
        if (!isspace(static_cast<unsigned char>(text[i - 1])))
            return text.substr(0, i);
    return std::string();
}

std::string TrimWideString(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    // The conversion comes first, so the 255-byte limit applies before the blanks are removed. An
    // all-blank text gives "" here, unlike in TrimString.
    return trimWith(std::string(WideToNarrow(text.c_str())), TrimBlanks);
}

std::string TrimmedCString(const char* text)
{
    return trimWith(StringFromCString(text), TrimmedBlanks);
}

std::string TrimmedWideCString(const wchar_t* text)
{
    return trimWith(StringFromWideCString(text), TrimmedBlanks);
}

std::string TrimmedString(char* const* member)
{
    return member && *member ? TrimmedCString(*member) : std::string();
}

std::string TrimmedString(const std::string* member)
{
    return member ? TrimmedCString(member->c_str()) : std::string();
}

std::string TrimmedString(const std::string& text)
{
    // Going through c_str() ends the text at its first zero byte.
    return TrimmedCString(text.c_str());
}

std::string TrimmedWideString(wchar_t* const* member)
{
    return member && *member ? TrimmedWideCString(*member) : std::string();
}

bool IsVersionAtLeast(const std::string& version, const std::string& minimum)
{
    if (version.empty() || minimum.empty())
        return false;
    long have[3], need[3];
    versionFields(version, have);
    versionFields(minimum, need);
    for (int i = 0; i < 3; ++i)
        if (have[i] != need[i])
            return have[i] > need[i];
    return true;
}

// Bytes at even positions go up by 0x2B and those at odd positions go down, wrapping within 8
// bits: "AA" becomes 0x6C, 0x16. The length stays the same, but a "+" at an odd position becomes a
// zero byte, so the result must be handled by length and not as a C string.
std::string ScramblePassword(const std::string& text)
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        out[i] = static_cast<char>(i % 2 == 0 ? c + ScrambleOffset : c - ScrambleOffset);
    }
    return out;
}

// The direction depends on the position, so the text must be passed whole; a piece cut off at an
// odd position would be shifted the wrong way.
std::string UnscramblePassword(const std::string& text)
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        out[i] = static_cast<char>(i % 2 == 0 ? c - ScrambleOffset : c + ScrambleOffset);
    }
    return out;
}

void WipeString(std::string& text)
{
    // Growing to the existing capacity does not reallocate, so the wipe reaches the buffer that
    // held the text, including bytes behind its present end.
    text.resize(text.capacity());
    // Unlike a plain memset, explicit_bzero is not optimized away when the bytes are not read
    // again.
    if (!text.empty())
        explicit_bzero(&text[0], text.size());
    text.clear();
}
