// Feeds arbitrary settings text to the receiver's settings table: every line through
// the text parser, then the same lines as a command line through argument compaction.
#include "Logger.h"
#include "UserProperties.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

Receiver::UserProperties& table()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Receiver::UserProperties properties;
    return properties;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    g_logger.setLevel(0);
    Receiver::UserProperties& properties = table();
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < size && lines.size() < 64; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(static_cast<char>(data[i]));
    }
    for (const std::string& line : lines)
        properties.parseProperty(QString::fromUtf8(line.data(), static_cast<int>(line.size())));

    std::vector<char*> argv;
    for (std::string& line : lines)
        argv.push_back(line.data());
    int argc = static_cast<int>(argv.size());
    properties.parsePropertiesInArgs(argc, argv.data());
    QCoreApplication::sendPostedEvents();
    return 0;
}
