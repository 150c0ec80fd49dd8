#pragma once

// Text, number and version utilities of the client library. Stateless and safe
// on any thread, except the wide/narrow conversions, which each share one
// static buffer per process: copy their result at once and do not convert on
// two threads at the same time.

#include <string>
#include <vector>

// The program version ("3.2.0.0") and its three-field form ("3.2.0").
extern const char* const ProgramVersion;
std::string GetVersionString();

// -1, 0 or 1; compares upper-cased characters (ASCII letters, in any locale), then lengths.
int CompareNoCase(const std::string& a, const std::string& b);
// Index of the first of count entries that begins with text (case ignored), or -1.
int FindStringIndex(const char* const* table, int count, const char* text);

// strtol (base 0, or the given base), kept within the 32-bit range.
long StringToInt(const std::string& text);
long StringToInt(const std::string& text, int base);
unsigned short StringToUShort(const std::string& text, int base = 0);
std::string IntToString(int value);
std::string CopyString(const std::string& text);
std::string StringFromCString(const char* text);
std::string StringFromWideCString(const wchar_t* text);
const char* WideToNarrow(const wchar_t* text);  // static buffer, at most 255 bytes
const wchar_t* NarrowToWide(const char* text);  // static buffer, at most 255 characters
std::string JoinStrings(const std::vector<std::string>& items); // ", " between

// Trimming. TrimString/TrimWideString use " \t\r\n"; TrimLeft/TrimRight isspace;
// the Trimmed* family " \n\r\t" and give "" for a null or all-blank text.
std::string TrimString(const std::string& text);
std::string TrimLeft(const std::string& text);
std::string TrimRight(const std::string& text);
std::string TrimWideString(const std::wstring& text);
std::string TrimmedCString(const char* text);
std::string TrimmedWideCString(const wchar_t* text);
std::string TrimmedString(char* const* member); // optional text of a SOAP record
std::string TrimmedString(const std::string* member); // the same, a generated std::string* member
std::string TrimmedString(const std::string& text);
std::string TrimmedWideString(wchar_t* const* member);

// True when version is the same as or later than minimum, comparing the first
// three dotted fields in order (a missing field counts as 0); false when either
// text is empty.
bool IsVersionAtLeast(const std::string& version, const std::string& minimum);

// Reversible in-memory scrambling of passwords (obfuscation, not encryption).
std::string ScramblePassword(const std::string& text);
std::string UnscramblePassword(const std::string& text);

// Overwrites every byte the string holds or held (its whole capacity) with
// zeros, then empties it. For passwords and user names.
void WipeString(std::string& text);
