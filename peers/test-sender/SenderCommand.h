#pragma once

#include <string>

namespace TestPeer {

class TestSender;

// One line of the test-sender program's command input (--commands): a test in
// another process changes what the sender shows without restarting it.
//   pattern NAME   draw another pattern
//   size WxH       change the desktop size and tell the receiver
//   quit           stop the program
struct SenderCommand
{
    enum Kind { Pattern, Size, Quit };

    Kind kind = Quit;
    std::string pattern;
    int width = 0;
    int height = 0;

    // Parses one line; false with a message in error for an unknown command or a
    // bad argument. Surrounding blanks are ignored.
    static bool parse(const std::string& line, SenderCommand& command, std::string& error);

    // Applies a pattern or size command to the sender (quit is the caller's).
    void apply(TestSender& sender) const;
};

} // namespace TestPeer
