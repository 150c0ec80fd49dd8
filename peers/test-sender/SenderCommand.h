#pragma once

#include <string>

namespace TestPeer {

class TestSender;

// One line of the test-sender program's command input (--commands): a test in
// another process changes what the sender shows without restarting it.
//   pattern NAME   draw another pattern
//   size WxH       change the desktop size and tell the receiver
//   hold NAME      hold back the answer to the receiver's calls of operation
//                  NAME, as a sender that stopped answering (SenderScript)
//   release NAME   answer them again, the held ones first
//   quit           stop the program
struct SenderCommand
{
    enum Kind { Pattern, Size, Hold, Release, Quit };

    Kind kind = Quit;
    std::string pattern;
    std::string operation; // hold and release
    int width = 0;
    int height = 0;

    // Parses one line; false with a message in error for an unknown command or a
    // bad argument. Surrounding blanks are ignored.
    static bool parse(const std::string& line, SenderCommand& command, std::string& error);

    // Applies the command to the sender (quit is the caller's).
    void apply(TestSender& sender) const;
};

} // namespace TestPeer
