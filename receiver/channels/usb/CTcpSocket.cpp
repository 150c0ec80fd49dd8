/*
 * Puts IPv4 addressing on top of the base socket: ports and hosts become a sockaddr_in in network
 * byte order, which is handed to CSocket's calls. An accept gives the new connection to the target
 * socket, but the peer's address stays in the listening socket, where Addr and Port read it until
 * a later accept overwrites it.
 */
#include "CTcpSocket.h"

#include "SysException.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cctype>
#include <cerrno>
#include <cstring>

CTcpSocket::~CTcpSocket() = default;

int CTcpSocket::Bind(int port)
{
    checkValid();
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    return CSocket::Bind(reinterpret_cast<const sockaddr*>(&local), sizeof local);
}

int CTcpSocket::Accept(CTcpSocket& target)
{
    return acceptInto(target, reinterpret_cast<sockaddr*>(&m_addr), sizeof m_addr);
}

int CTcpSocket::TimedAccept(CTcpSocket& target, int milliseconds)
{
    return timedAcceptInto(target, milliseconds, reinterpret_cast<sockaddr*>(&m_addr), sizeof m_addr,
                           "select on accept");
}

int CTcpSocket::Connect(const char* host, int port)
{
    // Checked before the host is examined, so a socket without a descriptor throws before any name
    // lookup is tried.
    checkValid();
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    // The first character alone decides: a host named "7host" is parsed as a dotted address and
    // throws, without being looked up.
    if (std::isdigit(static_cast<unsigned char>(host[0]))) {
        if (::inet_pton(AF_INET, host, &remote.sin_addr) != 1)
            throw ZyrUtilities::SysException("inet_pton failed", errno);
    } else {
        const hostent* found = ::gethostbyname(host);
        if (!found || found->h_addrtype != AF_INET || !found->h_addr_list[0])
            throw ZyrUtilities::SysException("gethostbyname of host failed", errno);
        std::memcpy(&remote.sin_addr, found->h_addr_list[0], sizeof remote.sin_addr);
    }
    return CSocket::Connect(reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
}

std::string CTcpSocket::Addr() const
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &m_addr.sin_addr, text, sizeof text);
    return text;
}

int CTcpSocket::Port() const
{
    return ntohs(m_addr.sin_port);
}
