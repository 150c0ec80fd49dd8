#pragma once

#include "CDomainSocket.h"
#include "CTcpSocket.h"

#include "CAutoLock.h"
#include "CMutex.h"

#include <atomic>

// The six socket factories: each hands out ready stream sockets of one family
// (unconnected, connected as a client, or bound and listening as a server).
// makeIpc makes a new socket on the heap, which the caller owns. A socket that
// cannot be made, or whose connect, bind or listen fails, is logged at ERROR
// (the factory's prefix and the failure's text) and none is returned.
// Instance() gives the one factory of each class.
// Threads: any.

// The Instance() and m_instance of every factory: the factory is made on first
// use under the class's own mutex and lives until the process ends. The first
// test is made without the mutex, so the pointer is published atomically.
template <typename Factory>
class SocketFactory
{
public:
    static Factory* Instance()
    {
        if (Factory* factory = m_instance.load(std::memory_order_acquire))
            return factory;
        static CMutex mutex;
        CAutoLock lock(mutex);
        if (!m_instance.load(std::memory_order_relaxed))
            m_instance.store(new Factory(), std::memory_order_release);
        return m_instance.load(std::memory_order_relaxed);
    }

protected:
    SocketFactory() = default;
    ~SocketFactory() { m_instance.store(nullptr, std::memory_order_release); }
    SocketFactory(const SocketFactory&) = delete;
    SocketFactory& operator=(const SocketFactory&) = delete;

    static std::atomic<Factory*> m_instance;
};

template <typename Factory>
std::atomic<Factory*> SocketFactory<Factory>::m_instance{nullptr};

class CTcpSocketFactory final : public SocketFactory<CTcpSocketFactory>
{
public:
    virtual CTcpSocket* makeIpc();
    virtual ~CTcpSocketFactory();
};

class CClientTcpSocketFactory final : public SocketFactory<CClientTcpSocketFactory>
{
public:
    virtual CTcpSocket* makeIpc(const char* host, int port);
    virtual ~CClientTcpSocketFactory();
};

class CServerTcpSocketFactory final : public SocketFactory<CServerTcpSocketFactory>
{
public:
    // Reuses the address, binds to port and listens with a backlog of 5.
    virtual CTcpSocket* makeIpc(int port);
    virtual ~CServerTcpSocketFactory();
};

class CDomainSocketFactory final : public SocketFactory<CDomainSocketFactory>
{
public:
    virtual CDomainSocket* makeIpc();
    virtual ~CDomainSocketFactory();
};

class CClientDomainSocketFactory final : public SocketFactory<CClientDomainSocketFactory>
{
public:
    virtual CDomainSocket* makeIpc(const char* path);
    virtual ~CClientDomainSocketFactory();
};

class CServerDomainSocketFactory final : public SocketFactory<CServerDomainSocketFactory>
{
public:
    // Binds to path and listens with a backlog of 5. With a mode of 0 or more
    // the socket file is created with that mode (the file-creation mask
    // otherwise decides).
    virtual CDomainSocket* makeIpc(const char* path, int mode = -1);
    virtual ~CServerDomainSocketFactory();
};
