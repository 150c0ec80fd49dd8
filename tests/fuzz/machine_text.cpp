// Fuzzes the readers of the texts that describe the client machine: the input
// is taken as the lines of a release file, /proc/version, the architecture
// program's and dmidecode's output, an ifconfig line and route's lines, all at
// once.

#include "MachineText.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));

    MachineText::SplitRedHatRelease(lines.front());
    MachineText::SuseServicePack(lines);
    MachineText::Words(lines, "Linux version", 1, 3);
    MachineText::LastLine(lines);
    MachineText::DmiSystemLines(lines);
    MachineText::DmiEnclosureStrings(lines);
    MachineText::ValueAfterLabel(lines, "Asset Tag:");
    MachineText::SerialNumberLine(lines);
    MachineText::IfconfigHardwareAddress(lines.front());
    MachineText::RouteGateways(lines);
    return 0;
}
