#pragma once

#include "CDomainSocket.h"
#include "CTcpSocket.h"

#include <memory>

// The six socket factories: each hands out ready stream sockets of one family
// (unconnected, connected as a client, or bound and listening as a server).
// A socket that cannot be made, or whose connect, bind or listen fails, is
// logged at ERROR (the factory's prefix and the failure's text) and none is
// returned. Instance() gives the one factory of each class.
// Threads: any.

// The Instance() of every factory.
template <typename Factory>
class SocketFactory
{
public:
    static Factory* Instance()
    {
        static Factory factory;
        return &factory;
    }
};

class CTcpSocketFactory final : public SocketFactory<CTcpSocketFactory>
{
public:
    std::unique_ptr<CTcpSocket> makeIpc();
};

class CClientTcpSocketFactory final : public SocketFactory<CClientTcpSocketFactory>
{
public:
    std::unique_ptr<CTcpSocket> makeIpc(const char* host, int port);
};

class CServerTcpSocketFactory final : public SocketFactory<CServerTcpSocketFactory>
{
public:
    // Reuses the address, binds to port and listens with a backlog of 5.
    std::unique_ptr<CTcpSocket> makeIpc(int port);
};

class CDomainSocketFactory final : public SocketFactory<CDomainSocketFactory>
{
public:
    std::unique_ptr<CDomainSocket> makeIpc();
};

class CClientDomainSocketFactory final : public SocketFactory<CClientDomainSocketFactory>
{
public:
    std::unique_ptr<CDomainSocket> makeIpc(const char* path);
};

class CServerDomainSocketFactory final : public SocketFactory<CServerDomainSocketFactory>
{
public:
    // Binds to path and listens with a backlog of 5. With a mode of 0 or more
    // the socket file is created with that mode (the file-creation mask
    // otherwise decides).
    std::unique_ptr<CDomainSocket> makeIpc(const char* path, int mode = -1);
};
