/*
 * Turns element text into numbers, booleans and flag sets, and turns strings into escaped markup.
 * The decimal readers share one path: trim, settle the empty text, split into sign and magnitude,
 * then check the range; the boolean and enumeration readers end in the signed one.
 * ParseUnsigned64() scans the raw text by itself and lets other characters follow the number. A
 * reader that returns false leaves the caller's value as it was.
 */
#include "SimpleTypeText.h"

#include <cstring>
#include <limits>
#include <type_traits>

namespace AllocationSoap {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The text without white space at either end.
std::string trimmed(const char* text)
{
    const char* begin = text;
    while (*begin && isBlank(*begin))
        ++begin;
    // A text of blanks alone leaves begin at the NUL, so end equals begin and the result is empty.
    const char* end = begin + std::strlen(begin);
    while (end > begin && isBlank(end[-1]))
        --end;
    return std::string(begin, end);
}

// An empty text: 0 where the type allows it, else refused.
template <typename T>
bool emptyValue(bool emptyIsZero, T* value)
{
    if (emptyIsZero)
        *value = 0;
    return emptyIsZero;
}

// Sign and magnitude of a decimal text that must be nothing but an optional
// sign and digits. The magnitude saturates at limit + 1 so that no digit run
// can overflow.
bool signAndMagnitude(const std::string& text, bool* negative, uint64_t limit, uint64_t* magnitude)
{
    size_t i = 0;
    *negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        *negative = text[i++] == '-';
    // A lone sign has no digits after it and is refused here, as is an empty text.
    if (i == text.size())
        return false;
    uint64_t m = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        if (m <= limit)
            m = m * 10 + static_cast<uint64_t>(c - '0');
    }
    *magnitude = m > limit ? limit + 1 : m;
    return true;
}

void appendReference(std::string& out, unsigned long codePoint)
{
    out += "&#";
    out += std::to_string(codePoint);
    out += ';';
}

// The escape of one character below 0x80, or null when it goes as it is.
const char* markupEscape(unsigned long c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '\n': return "&#xA;";
    // An XML parser turns a literal carriage return into a line feed, so only a reference brings
    // it through unchanged.
    case '\r': return "&#xD;";
    default: return nullptr;
    }
}

template <typename Text>
std::string escapeText(const Text& text)
{
    std::string out;
    out.reserve(text.size());
    for (auto ch : text) {
        // Going through the unsigned type of the same width keeps a negative char from being
        // sign-extended: byte 0xE9 becomes 233 and is written as "&#233;", not as a huge number.
        const unsigned long c = static_cast<unsigned long>(
            static_cast<typename std::make_unsigned<decltype(ch)>::type>(ch));
        if (c == 0)
            break;
        if (c > 0x7F)
            appendReference(out, c);
        else if (const char* escape = markupEscape(c))
            out += escape;
        else
            out += static_cast<char>(c);
    }
    return out;
}

} // namespace

bool ParseSignedDecimal(const char* text, int64_t minimum, int64_t maximum, bool emptyIsZero, int64_t* value)
{
    const std::string t = trimmed(text);
    if (t.empty())
        return emptyValue(emptyIsZero, value);
    bool negative = false;
    uint64_t magnitude = 0;
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (!signAndMagnitude(t, &negative, limit, &magnitude) || magnitude > limit)
        return false;
    // The magnitude is at most the int64_t maximum here, so neither the cast nor the negation can
    // overflow.
    const int64_t v = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (v < minimum || v > maximum)
        return false;
    *value = v;
    return true;
}

bool ParseUnsignedDecimal(const char* text, uint32_t maximum, bool emptyIsZero, uint32_t* value)
{
    const std::string t = trimmed(text);
    if (t.empty())
        return emptyValue(emptyIsZero, value);
    bool negative = false;
    uint64_t magnitude = 0;
    // The magnitude is held against the 32-bit limit, not against maximum, because the sign is
    // applied first and can turn a large magnitude into a small value.
    const uint64_t limit = std::numeric_limits<uint32_t>::max();
    if (!signAndMagnitude(t, &negative, limit, &magnitude) || magnitude > limit)
        return false;
    const uint32_t m = static_cast<uint32_t>(magnitude);
    // With a maximum of 65535, "-1" becomes 4294967295 and is refused below, while "-4294967295"
    // becomes 1 and passes.
    const uint32_t v = negative ? static_cast<uint32_t>(0u - m) : m;
    if (v > maximum)
        return false;
    *value = v;
    return true;
}

bool ParseUnsigned64(const char* text, uint64_t* value)
{
    const char* p = text;
    while (*p && (isBlank(*p) || *p == '\f' || *p == '\v'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    uint64_t v = 0;
    bool overflow = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        // Tests before multiplying. With v at 1844674407370955161 a digit 5 still fits and gives
        // 18446744073709551615; a digit 6 lowers the bound to 1844674407370955160 and sets
        // overflow. The flag then stays set while the loop runs on to the end of the digits.
        if (v > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            overflow = true;
        else
            v = v * 10 + digit;
    }
    // Overflow wins over the sign: a number that is too large gives the maximum with or without a
    // minus, whereas "-1" reaches the same value by wrapping.
    if (overflow)
        v = std::numeric_limits<uint64_t>::max();
    else if (negative)
        v = 0 - v;
    *value = v;
    return true;
}

bool ParseBoolean(const char* text, bool* value)
{
    const std::string t = trimmed(text);
    if (t == "true" || t == "false") {
        *value = t == "true";
        return true;
    }
    // The signed reader judges the value and not the spelling, so "+1", "01" and "-0" pass as
    // well.
    int64_t number = 0;
    if (!ParseSignedDecimal(t.c_str(), 0, 1, true, &number))
        return false;
    *value = number == 1;
    return true;
}

bool ParseEnumerationNumber(const char* text, int32_t* value)
{
    int64_t number = 0;
    if (!ParseSignedDecimal(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), true,
                            &number))
        return false;
    *value = static_cast<int32_t>(number);
    return true;
}

uint32_t ParseFlagWords(const char* text, const FlagName* table, int count)
{
    uint32_t bits = 0;
    const char* p = text;
    for (;;) {
        // Where char is signed, a byte above 0x7F would be negative without the cast and would
        // count as a separator.
        while (*p && static_cast<unsigned char>(*p) <= 32)
            ++p;
        if (!*p)
            return bits;
        const char* end = p;
        while (*end && static_cast<unsigned char>(*end) > 32)
            ++end;
        const std::string word(p, end);
        bool known = false;
        for (int i = 0; i < count && !known; ++i) {
            if (word == table[i].name) {
                bits |= table[i].bit;
                known = true;
            }
        }
        // One unknown word discards the bits gathered so far; the caller cannot tell this 0 from
        // that of an empty list.
        if (!known)
            return 0;
        p = end;
    }
}

std::string FlagWords(uint32_t value, const FlagName* table, int count)
{
    std::string words;
    for (int i = 0; i < count; ++i) {
        // An entry with several bits is named as soon as one of them is set; an entry whose bit is
        // 0 is never named.
        if (!(value & table[i].bit))
            continue;
        if (!words.empty())
            words += ' ';
        words += table[i].name;
    }
    return words;
}

std::string EscapeNarrowText(const std::string& text)
{
    return escapeText(text);
}

std::string EscapeWideText(const std::wstring& text)
{
    return escapeText(text);
}

std::string NarrowFromCodePoints(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    // U+20AC keeps only 0xAC, so different characters can end up as the same byte.
    for (wchar_t c : text)
        out += static_cast<char>(static_cast<unsigned long>(c) & 0xFF);
    return out;
}

} // namespace AllocationSoap
