// Feeds arbitrary bytes as a directory file to the parser, in reads of a size
// that the first byte chooses, looking for the user "ALICE" in every domain.
#include "DirectoryFileParser.h"
#include "Logger.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    g_logger.setLevel(0);
    if (size == 0)
        return 0;
    const std::size_t chunk = data[0] + 1u;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;

    Receiver::DirectoryFileParser parser(
        QStringLiteral("ALICE"), QString::fromLatin1(Receiver::DirectoryFileParser::AnyDomain));
    for (std::size_t at = 0; at < length && !parser.isFound(); at += chunk)
        parser.feed(bytes + at, std::min(chunk, length - at));
    if (parser.finish() && parser.hosts().empty())
        __builtin_trap(); // a matching line always has at least one host
    return 0;
}
