/*
 * Turns one line of text into a SenderCommand and carries it out on a running TestSender. parse
 * accepts at most two words and fills in command for the verb it recognises; apply then picks the
 * action by kind and reads only the fields belonging to it.
 */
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
    // A missing word leaves its string empty. rest only has to catch a third word, so "hold a b"
    // is refused just below.
    words >> verb >> argument >> rest;
    if (!rest.empty()) {
        error = "too many words in \"" + line + "\"";
        return false;
    }
    if (verb == "quit" && argument.empty()) {
        // A fresh command already has kind Quit.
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
    if ((verb == "hold" || verb == "release") && !argument.empty()) {
        command = SenderCommand();
        command.kind = verb == "hold" ? Hold : Release;
        command.operation = argument;
        return true;
    }
    // "quit now" ends up here as an unknown command, since quit matches only without an argument.
    error = verb == "pattern"                      ? "unknown pattern \"" + argument + "\""
            : verb == "size"                       ? "size takes WxH, each from 1 to 8192"
            : verb == "hold" || verb == "release" ? verb + " takes an operation name"
                                                   : "unknown command \"" + line + "\"";
    return false;
}

void SenderCommand::apply(TestSender& sender) const
{
    if (kind == Pattern)
        sender.frames().setPattern(pattern);
    else if (kind == Size)
        sender.changeResolution(width, height);
    else if (kind == Hold)
        sender.updateScript([this](SenderScript& script) { script.heldOperations.insert(operation); });
    else if (kind == Release)
        sender.updateScript([this](SenderScript& script) { script.heldOperations.erase(operation); });
}

} // namespace TestPeer
