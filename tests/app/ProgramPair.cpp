/*
 * Runs a test sender and the receiver as separate processes for a test to connect. The sender gets
 * a free loopback port, which the test passes to directoryFile() so that the receiver, started
 * with that file, finds it. Sender and test then talk through the sender's input and output, while
 * the receiver is judged by its log under the temporary home.
 */
#include "ProgramPair.h"

#include "ProgramRun.h"

#include <pwd.h>
#include <unistd.h>

namespace AppTest {

using namespace TestSupport;

namespace {

// Empty when the user has no password entry.
std::string userName()
{
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_name : "";
}

} // namespace

SenderProgram::SenderProgram(const std::vector<std::string>& options) : m_port(freeLoopbackPort())
{
    std::vector<std::string> args{"--port", std::to_string(m_port)};
    args.insert(args.end(), options.begin(), options.end());
    m_process = std::make_unique<ChildProcess>(binDir() + "/test-sender", args, std::map<std::string, std::string>{},
                                               m_dir.path());
}

bool SenderProgram::listening()
{
    return m_process->waitFor([&] { return m_process->out().find("listening on") != std::string::npos; }, 10000);
}

// False at once if the write fails. The line break in the search stops a longer reply from
// matching: "hold a" is not answered by "ok: hold ab".
bool SenderProgram::command(const std::string& line)
{
    return m_process->write(line + "\n") &&
           m_process->waitFor([&] { return m_process->out().find("ok: " + line + "\n") != std::string::npos; });
}

std::string directoryFile(TempDir& home, const std::vector<int>& ports)
{
    std::string line = "ANYDOMAIN " + userName();
    for (int port : ports)
        line += " 127.0.0.1:" + std::to_string(port);
    return home.write("directory.txt", line + "\n");
}

std::map<std::string, std::string> receiverEnvironment(const XvfbServer& server, const TempDir& home)
{
    return {{"DISPLAY", server.name()},
            {"HOME", home.path()},
            {"XDG_CONFIG_HOME", home.path()},
            {"XDG_RUNTIME_DIR", home.path()}};
}

ReceiverProgram::ReceiverProgram(const std::string& name, const std::vector<std::string>& args,
                                 const XvfbServer& server, const TempDir& home, const std::string& outputDir)
    : ChildProcess(WithoutMachineEtcOpt().program(binDir() + "/" + name),
                   WithoutMachineEtcOpt().args(binDir() + "/" + name, args), receiverEnvironment(server, home),
                   outputDir)
{
}

std::string receiverLog(const TempDir& home)
{
    return readFile(home.path() + "/.vadidurarizu/tralvic/lumo.log");
}

std::string tail(const std::string& text, std::size_t length)
{
    return text.size() > length ? text.substr(text.size() - length) : text;
}

} // namespace AppTest
