#pragma once

#include "CSocket.h"

#include <netinet/in.h>

#include <string>

// An IPv4 TCP stream socket.
class CTcpSocket final : public CSocket
{
public:
    using CSocket::CSocket;
    ~CTcpSocket() override;

    // Binds to port on every local address.
    int Bind(int port);
    int Accept(CTcpSocket& target);
    // As CDomainSocket::TimedAccept; a failed wait throws "select on accept".
    int TimedAccept(CTcpSocket& target, int milliseconds);
    // A host beginning with a digit is a dotted IPv4 address ("inet_pton
    // failed" when it is not one); otherwise it is looked up by name ("gethostbyname
    // of host failed" when nothing is found).
    int Connect(const char* host, int port);
    // The peer of the last connection accepted on this socket.
    std::string Addr() const;
    int Port() const;

    using CSocket::Accept;
    using CSocket::Bind;
    using CSocket::Connect;

private:
    sockaddr_in m_addr{};
};
