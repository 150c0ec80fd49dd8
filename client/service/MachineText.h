#pragma once

// Reading the texts that describe the client machine: release files, the
// kernel's version line, the architecture program's output, dmidecode's
// output, ifconfig's line of an interface and route's lines of it. Plain
// functions over lines already read (no files, no programs): every line may
// be of any length and content, and nothing here reads past a line's end. Any
// thread.

#include <string>
#include <vector>

namespace MachineText {

// A Red Hat family release line "Name release 4 (Update 2)": the name before
// the first "(" (a blank before it stays) and the text from there without its
// leading "(" and trailing ")" characters; no "(": the whole line and "".
struct ReleaseLine
{
    std::string name;
    std::string service;
};
ReleaseLine SplitRedHatRelease(const std::string& line);

// "Service Pack " and the trimmed text after "=" of the first line (after
// the first) that contains "PATCHLEVEL"; "" when there is none or it has no "=".
std::string SuseServicePack(const std::vector<std::string>& lines);

// Words first to last (from 1) of the first non-empty line that contains
// needle, split at runs of blanks, each followed by one blank; "" when no
// line matches.
std::string Words(const std::vector<std::string>& lines, const std::string& needle, int first, int last);

// The last non-empty line, trimmed and cut at its first LF, CR or tab.
std::string LastLine(const std::vector<std::string>& lines);

// The lines of DMI type 1 (System Information) that name the manufacturer,
// the product name, the version and the serial number, in that order: the
// (up to) four lines after the first line holding "System Information" that
// follows the first holding "DMI type 1"; none when there is no such section.
std::vector<std::string> DmiSystemLines(const std::vector<std::string>& lines);

// The texts of DMI type 204 (the enclosure): 1, 2, 4 and 5 of its Strings,
// trimmed; the fourth becomes "0" when its leading number is above 256 or
// below 0.
struct DmiEnclosure
{
    std::string string1;
    std::string string2;
    std::string string4;
    std::string serialNumber;
};
DmiEnclosure DmiEnclosureStrings(const std::vector<std::string>& lines);

// The text after "label" and the one character after it on the first line
// that contains label, untrimmed; "" when none.
std::string ValueAfterLabel(const std::vector<std::string>& lines, const std::string& label);
// The same for "Serial Number:", then cut at the first tab and stripped of
// trailing white space.
std::string SerialNumberLine(const std::vector<std::string>& lines);

// The hardware address in an ifconfig line of an interface
// ("eth0  Link encap:Ethernet  HWaddr 00:0C:29:12:34:56"): its fifth word,
// the words split at runs of blanks; "" when it has fewer.
std::string IfconfigHardwareAddress(const std::string& line);

// The gateways in route's lines ("route -n": Destination, Gateway, Genmask,
// Flags, ...): the second word, trimmed, of each line whose fourth word (the
// flags) holds "G", the words split at runs of blanks and tabs.
std::vector<std::string> RouteGateways(const std::vector<std::string>& routeLines);

} // namespace MachineText
