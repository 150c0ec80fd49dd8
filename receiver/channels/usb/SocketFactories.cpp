#include "SocketFactories.h"

#include "Logger.h"
#include "SysException.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>

namespace {

// Makes a socket of the family and prepares it; logs and gives none on failure.
template <typename Socket, typename Prepare>
Socket* make(int domain, const char* prefix, Prepare prepare)
{
    try {
        std::unique_ptr<Socket> socket(new Socket(domain, SOCK_STREAM, 0));
        prepare(*socket);
        return socket.release();
    } catch (const ZyrUtilities::Exception& e) {
        ZLOG_ERROR(prefix << e.what());
        return nullptr;
    }
}

} // namespace

CTcpSocketFactory::~CTcpSocketFactory() = default;
CClientTcpSocketFactory::~CClientTcpSocketFactory() = default;
CServerTcpSocketFactory::~CServerTcpSocketFactory() = default;
CDomainSocketFactory::~CDomainSocketFactory() = default;
CClientDomainSocketFactory::~CClientDomainSocketFactory() = default;
CServerDomainSocketFactory::~CServerDomainSocketFactory() = default;

CTcpSocket* CTcpSocketFactory::makeIpc()
{
    return make<CTcpSocket>(AF_INET, "CTcpSocketFactory::makeIpc: ", [](CTcpSocket&) {});
}

CTcpSocket* CClientTcpSocketFactory::makeIpc(const char* host, int port)
{
    return make<CTcpSocket>(AF_INET, "CClientTcpSocketFactor::makeIpc: ",
                            [&](CTcpSocket& socket) { socket.Connect(host, port); });
}

CTcpSocket* CServerTcpSocketFactory::makeIpc(int port)
{
    return make<CTcpSocket>(AF_INET, "CServerTcpSocketFactory::makeIpc: ", [&](CTcpSocket& socket) {
        socket.setReuseAddr(1);
        socket.Bind(port);
        socket.Listen(5);
    });
}

CDomainSocket* CDomainSocketFactory::makeIpc()
{
    return make<CDomainSocket>(AF_UNIX, "CDomainSocketFactory::makeIpc: ", [](CDomainSocket&) {});
}

CDomainSocket* CClientDomainSocketFactory::makeIpc(const char* path)
{
    return make<CDomainSocket>(AF_UNIX, "CClientDomainSocketFactory::makeIpc: ",
                               [&](CDomainSocket& socket) { socket.Connect(path); });
}

CDomainSocket* CServerDomainSocketFactory::makeIpc(const char* path, int mode)
{
    return make<CDomainSocket>(AF_UNIX, "CServerDomainSocketFactory::makeIpc: ", [&](CDomainSocket& socket) {
        // On Linux the socket's own mode becomes the mode of the file that bind creates.
        if (mode >= 0 && ::fchmod(socket.getSocketFiledesc(), static_cast<mode_t>(mode)) < 0)
            throw ZyrUtilities::SysException("fchmod on socket failed", errno);
        socket.Bind(path);
        socket.Listen(5);
    });
}
