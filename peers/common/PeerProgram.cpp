/*
 * Turns SIGINT and SIGTERM into a plain wait: blocked first, they stay pending until sigwait takes
 * one, so no handler runs.
 */
#include "PeerProgram.h"

#include <pthread.h>

namespace TestPeer {

sigset_t blockTerminationSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

int waitForTerminationSignal(const sigset_t& signals)
{
    int received = 0;
    sigwait(&signals, &received);
    return received;
}

} // namespace TestPeer
