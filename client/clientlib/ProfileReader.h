#pragma once

// Reader of the client's INI configuration files, shaped like the classic
// private-profile calls. Each call opens the file, scans it from the top and
// closes it again; nothing is cached and nothing is written. Lines hold at most
// ProfileLineLimit characters: the rest of a longer line is discarded (never
// read as a line of its own). A carriage return is dropped wherever it stands.
// Section headers are whole lines "[name]" compared without regard to ASCII
// case; a key line begins with the key followed by a blank or "=", and its value
// is everything after the first "=".
// One thread at a time (the end-of-file flag is process-wide).

#include <cstdio>
#include <string>
#include <vector>

constexpr size_t ProfileLineLimit = 254;

// Reads one line into line (without its line feed); returns its length, or -1
// at the end of the file when not a single character was read.
int ReadProfileLine(FILE* file, std::string& line);
// True once ReadProfileLine has returned -1 and no line has been read since.
bool ProfileAtEndOfFile();

// The key's value as a signed 32-bit integer (saturated), or the default when
// the file, section, key or value is missing. A value that does not begin with a
// digit or "-" reads as 0.
int GetProfileInt(const std::string& section, const std::string& key, int defaultValue,
                  const std::string& path);

// The key's value with blanks trimmed, or the default when the file, section or
// key is missing; a key whose value is empty gives the empty text.
std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, const std::string& path);

// The section's non-empty lines, unchanged, in file order; empty when the file
// or the section is missing.
std::vector<std::string> GetProfileSection(const std::string& section, const std::string& path);

// Every header line of the file ("[Gateways]"), in file order, duplicates kept.
std::vector<std::string> GetProfileSectionNames(const std::string& path);
