#pragma once

#include "CSocket.h"

#include <sys/types.h>
#include <sys/un.h>

// A Unix-domain stream socket. A path that does not fit the address's 108-byte
// path field (107 characters and the NUL) is refused with
// ZyrUtilities::Exception "socket path too long".
class CDomainSocket final : public CSocket
{
public:
    using CSocket::CSocket;
    ~CDomainSocket() override;

    virtual int Bind(const char* path);
    // Accepts into target, an empty socket; the peer's address goes to this
    // socket. Returns the new descriptor.
    virtual int Accept(CDomainSocket& target);
    // Waits up to milliseconds for a client: 0 on time-out, 1 after accepting
    // into target; a failed wait throws ZyrUtilities::SysException
    // "CDomainSocket::TimedAccept: Select on accept".
    virtual int TimedAccept(CDomainSocket& target, int milliseconds);
    virtual int Connect(const char* path);
    // The user id of the connected peer; false when it cannot be read.
    bool PeerUid(uid_t& uid) const;

    using CSocket::Accept;
    using CSocket::Bind;
    using CSocket::Connect;

private:
    socklen_t address(const char* path, sockaddr_un& result) const;

    sockaddr_un m_addr{};
};
