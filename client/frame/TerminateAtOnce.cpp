#include "TerminateAtOnce.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// The flag is cleared before the file goes, so that a later SIGTERM leaves
// alone whatever takes its path then.
char g_ownPidFile[4096];
volatile std::sig_atomic_t g_ownsPidFile = 0;

void endAtOnce(int signalNumber)
{
    if (g_ownsPidFile)
        unlink(g_ownPidFile);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

} // namespace

void RememberOwnPidFile(const std::string& path)
{
    if (path.size() >= sizeof g_ownPidFile)
        return;
    memcpy(g_ownPidFile, path.c_str(), path.size() + 1);
    g_ownsPidFile = 1;
}

void ForgetOwnPidFile()
{
    g_ownsPidFile = 0;
}

void EndAtOnceOnTerminate()
{
    struct sigaction action = {};
    action.sa_handler = endAtOnce;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
}
