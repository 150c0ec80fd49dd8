#include "SenderCommand.h"

#include "ProgramOptions.h"
#include "TestPattern.h"
#include "TestSender.h"

#include <sstream>

namespace TestPeer {

bool SenderCommand::parse(const std::string& line, SenderCommand& command, std::string& error)
{
    std::istringstream words(line);
    std::string verb, argument, rest;
    words >> verb >> argument >> rest;
    if (!rest.empty()) {
        error = "too many words in \"" + line + "\"";
        return false;
    }
    if (verb == "quit" && argument.empty()) {
        command = SenderCommand();
        return true;
    }
    if (verb == "pattern" && TestPattern::isKnown(argument)) {
        command = SenderCommand();
        command.kind = Pattern;
        command.pattern = argument;
        return true;
    }
    if (verb == "size" && ProgramOptions::parseSize(argument, command.width, command.height)) {
        command.kind = Size;
        return true;
    }
    error = verb == "pattern" ? "unknown pattern \"" + argument + "\""
            : verb == "size"  ? "size takes WxH, each from 1 to 8192"
                              : "unknown command \"" + line + "\"";
    return false;
}

void SenderCommand::apply(TestSender& sender) const
{
    if (kind == Pattern)
        sender.frames().setPattern(pattern);
    else if (kind == Size)
        sender.changeResolution(width, height);
}

} // namespace TestPeer
