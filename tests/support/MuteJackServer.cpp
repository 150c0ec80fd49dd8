/*
 * Binds a listening Unix socket at the path built from the server name and user id, then points
 * JACK_DEFAULT_SERVER at that name. The kernel completes connections from the backlog, so a client
 * can connect before waitForClient accepts it. The destructor restores the variable before it
 * closes the sockets and removes the path.
 */
#include "MuteJackServer.h"

#include <cstdio>
#include <cstdlib>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace TestSupport {

MuteJackServer::MuteJackServer() : m_name("tralvic-mute-server-" + std::to_string(getpid()))
{
    m_path = "/dev/shm/jack_" + m_name + "_" + std::to_string(getuid()) + "_0";
    m_socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", m_path.c_str());
    // A socket file left at this path would make bind fail with EADDRINUSE.
    unlink(m_path.c_str());
    m_isUp = m_socket >= 0 && bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             listen(m_socket, 16) == 0;
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* previous = std::getenv("JACK_DEFAULT_SERVER")) {
        m_previous = previous;
        m_hadPrevious = true;
    }
    setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
}

MuteJackServer::~MuteJackServer()
{
    if (m_hadPrevious)
        setenv("JACK_DEFAULT_SERVER", m_previous.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
    for (int client : m_clients)
        close(client);
    if (m_socket >= 0)
        close(m_socket);
    unlink(m_path.c_str());
}

bool MuteJackServer::waitForClient(int timeoutMs)
{
    pollfd listening{m_socket, POLLIN, 0};
    if (!m_isUp || poll(&listening, 1, timeoutMs) != 1)
        return false;
    const int client = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return false;
    m_clients.push_back(client);
    return true;
}

} // namespace TestSupport
