#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace TestSupport {

// An Xvfb of the test's own on a free display number (never one another
// program's server holds, even when both pick the number at once), stopped on
// destruction.
// running() is false when Xvfb is missing or did not come up.
class XvfbServer
{
public:
    explicit XvfbServer(const std::vector<std::string>& arguments);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return m_pid > 0; }
    // Ends the server now with signal (as a crash or a user would end it),
    // waits for it and removes what it leaves behind; running() is then false.
    void kill(int signal);
    const std::string& name() const { return m_name; } // ":N"

private:
    enum class Start { Running, LostTheNumber, Failed };
    // Runs Xvfb on m_name and waits until it answers there as our own child.
    Start start(const std::vector<std::string>& arguments);

    pid_t m_pid = -1;
    std::string m_name;
};

// The path of the running test program, to run a part of it in a child.
std::string selfPath();

} // namespace TestSupport
