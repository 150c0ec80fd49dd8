#pragma once

// The text forms of the allocation service's simple types: how the content of
// an element becomes a number, a boolean, an enumeration value or a set of
// flags, and how a text is escaped on the wire. Plain functions over text, no
// SOAP context: the custom serializers (SimpleTypeSerializers.cpp) call them,
// and so do the tests and the fuzz target.
//
// Reading is lenient in the way the service's clients have always been: white
// space around a value is ignored, an empty text is 0 where the type allows
// it, and an enumeration keeps a number that its table lacks. Any other text
// that is no value of the type is refused (the caller then fails the read
// with SOAP_TYPE).
//
// Stateless and safe on any thread. The input is a NUL-terminated text that
// may come from a peer; nothing here reads past its end or overflows.

#include <cstdint>
#include <string>

namespace AllocationSoap {

// Signed decimal (xsd:int, the 32-bit xsd:long, xsd:short, xsd:byte): an
// optional sign and digits. emptyIsZero: an empty text gives 0 (xsd:int and
// xsd:long); otherwise at least one digit is required. Refuses characters
// after the number and values outside [minimum, maximum].
bool ParseSignedDecimal(const char* text, int64_t minimum, int64_t maximum, bool emptyIsZero, int64_t* value);

// Unsigned decimal of at most 32 bits (xsd:unsignedInt, the 32-bit
// xsd:unsignedLong, xsd:unsignedShort): digits after an optional sign; a minus
// sign negates modulo 2^32 ("-1" is 4294967295). A magnitude above 2^32 - 1
// and any value above maximum are refused. emptyIsZero as above.
bool ParseUnsignedDecimal(const char* text, uint32_t maximum, bool emptyIsZero, uint32_t* value);

// The 64-bit xsd:unsignedLong: leading white space, an optional sign, at least
// one digit; characters after the number are ignored; a value too large for
// 64 bits gives the largest one.
bool ParseUnsigned64(const char* text, uint64_t* value);

// xsd:boolean: "true", "false", or a decimal number that is 0 or 1; an empty
// text is false. "TRUE" and "yes" are refused.
bool ParseBoolean(const char* text, bool* value);

// The number fallback of an enumeration whose table has no entry of this name:
// an empty text gives 0, otherwise a signed decimal that fits in 32 bits.
bool ParseEnumerationNumber(const char* text, int32_t* value);

// One entry of a flag table.
struct FlagName
{
    uint32_t bit;
    const char* name;
};

// A bit-flag value from a list of names: the text is split at characters 1 to
// 32; every word must be the exact name of an entry, else the whole value is
// 0. Never fails.
uint32_t ParseFlagWords(const char* text, const FlagName* table, int count);

// The names of the set bits that have an entry, in table order, one blank
// apart; bits without an entry are left out.
std::string FlagWords(uint32_t value, const FlagName* table, int count);

// The element content of a narrow text, taken as ISO-8859-1: "&amp;", "&lt;",
// "&gt;" for the markup characters, "&#xA;" and "&#xD;" for line feed and
// carriage return, "&#N;" (decimal) for each byte above 0x7F; everything else,
// a tab and a quotation mark included, as it is. Stops at a NUL byte.
std::string EscapeNarrowText(const std::string& text);

// The same for a wide text: every code point above U+007F as "&#N;".
std::string EscapeWideText(const std::wstring& text);

// A narrow text from decoded code points: one byte per character, of a code
// point above U+00FF only its low eight bits.
std::string NarrowFromCodePoints(const std::wstring& text);

} // namespace AllocationSoap
