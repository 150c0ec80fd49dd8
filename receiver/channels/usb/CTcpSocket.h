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
    virtual int Bind(int port);
    virtual int Accept(CTcpSocket& target);
    // As CDomainSocket::TimedAccept; a failed wait throws "select on accept".
    virtual int TimedAccept(CTcpSocket& target, int milliseconds);
    // A host beginning with a digit is a dotted IPv4 address ("inet_pton
    // failed" when it is not one); otherwise it is looked up by name ("gethostbyname
    // of host failed" when nothing is found).
    virtual int Connect(const char* host, int port);
    // The peer of the last connection accepted on this socket.
    virtual std::string Addr() const;
    virtual int Port() const;

    using CSocket::Accept;
    using CSocket::Bind;
    using CSocket::Connect;

private:
    sockaddr_in m_addr{};
};
