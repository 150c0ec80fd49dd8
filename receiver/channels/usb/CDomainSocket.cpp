/*
 * Gives CSocket path-based addressing for Unix-domain sockets. Bind and Connect turn the path into
 * a sockaddr_un through address and leave the system call to the base class; the accept calls
 * store the peer's address in m_addr, overwriting the previous one.
 */
#include "CDomainSocket.h"

#include "Exception.h"

#include <cstddef>
#include <cstring>

CDomainSocket::~CDomainSocket() = default;

socklen_t CDomainSocket::address(const char* path, sockaddr_un& result) const
{
    const std::size_t length = std::strlen(path);
    if (length >= sizeof result.sun_path)
        throw ZyrUtilities::Exception("socket path too long");
    result = sockaddr_un{};
    result.sun_family = AF_UNIX;
    std::memcpy(result.sun_path, path, length + 1);
    // The length covers the fields before the path plus the path without its NUL: with the path at
    // offset 2, "/tmp/a" gives 2 + 6 = 8.
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
}

int CDomainSocket::Bind(const char* path)
{
    checkValid();
    sockaddr_un target;
    const socklen_t length = address(path, target);
    return CSocket::Bind(reinterpret_cast<const sockaddr*>(&target), length);
}

int CDomainSocket::Connect(const char* path)
{
    checkValid();
    sockaddr_un target;
    const socklen_t length = address(path, target);
    return CSocket::Connect(reinterpret_cast<const sockaddr*>(&target), length);
}

int CDomainSocket::Accept(CDomainSocket& target)
{
    return acceptInto(target, reinterpret_cast<sockaddr*>(&m_addr), sizeof m_addr);
}

int CDomainSocket::TimedAccept(CDomainSocket& target, int milliseconds)
{
    return timedAcceptInto(target, milliseconds, reinterpret_cast<sockaddr*>(&m_addr), sizeof m_addr,
                           "CDomainSocket::TimedAccept: Select on accept");
}

bool CDomainSocket::PeerUid(uid_t& uid) const
{
    // The kernel records these credentials when the connection is made, so a later change of user
    // in the peer does not show.
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (m_fd < 0 || ::getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) < 0)
        return false;
    uid = credentials.uid;
    return true;
}
