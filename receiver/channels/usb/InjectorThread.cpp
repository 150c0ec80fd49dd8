/*
 * Runs the hot-plug socket: run makes the listener and loops until m_halt is set, accept waits
 * briefly for a client, serve checks who it is and reads one request, and ProcessRequest passes
 * the device path to the manager. Clients are handled one after another on this thread. Failures
 * while accepting or serving are logged and the loop goes on.
 */
#include "InjectorThread.h"

#include "CDomainSocket.h"
#include "Logger.h"
#include "SocketFactories.h"
#include "SysException.h"
#include "TimerException.h"
#include "UsbManager.h"
#include "UsbPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {
const char* const RunText = "virtual void InjectorThread::run()";
const char* const ProcessText = "virtual void InjectorThread::ProcessRequest(injectorMsg&)";
const int AcceptWaitMs = 100;
const int RequestReadMs = 1000;
const int SocketMode = 0600;

// Device and inode number together identify a file; lstat compares the path's own entry and does
// not follow a symbolic link. A missing path counts as different.
bool sameFile(const std::string& path, const struct stat& created)
{
    struct stat now{};
    return ::lstat(path.c_str(), &now) == 0 && now.st_dev == created.st_dev && now.st_ino == created.st_ino;
}
} // namespace

void InjectorThread::run()
{
    const std::string path = UsbPaths::socketPath();
    ::unlink(path.c_str()); // a file left by an earlier run gives way
    std::unique_ptr<CDomainSocket> listener(CServerDomainSocketFactory::Instance()->makeIpc(path.c_str(), SocketMode));
    if (!listener) {
        ZLOG_ERROR(RunText << " - no hot-plug socket at " << ZyrUtilities::utf8(path));
        return;
    }
    // Remembers which file this run created, for the comparison on the way out.
    struct stat created{};
    ::lstat(path.c_str(), &created);
    // The flag is looked at between clients, so a halt can wait for one accept period of 100 ms,
    // or for a client's read of up to 1000 ms.
    while (!m_halt) {
        CDomainSocket connection;
        if (accept(*listener, connection))
            serve(connection);
    }
    listener.reset();
    // If another process has since put its own socket at this path, that file is left alone.
    if (sameFile(path, created))
        ::unlink(path.c_str());
}

bool InjectorThread::accept(CDomainSocket& listener, CDomainSocket& connection)
{
    try {
        return listener.TimedAccept(connection, AcceptWaitMs) == 1;
    } catch (const ZyrUtilities::TimerException&) {
        // A timeout is the normal idle case and returns without a log line or the extra sleep.
        return false;
    } catch (const ZyrUtilities::SysException& e) {
        if (e.getErr() == EINTR)
            return false;
        ZLOG_ERROR(RunText << " - sys failure on socket accept");
    } catch (...) {
        ZLOG_ERROR(RunText << " - failure on socket accept");
    }
    // A listener that fails at once must not make the loop spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(AcceptWaitMs));
    return false;
}

void InjectorThread::serve(CDomainSocket& connection)
{
    uid_t peer = 0;
    // Only root and the user this process effectively runs as are served; a peer whose id can't be
    // obtained is refused too.
    if (!connection.PeerUid(peer) || (peer != ::geteuid() && peer != 0)) {
        ZLOG_ERROR(RunText << " - refused a client of another user");
        return;
    }
    injectorMsg request{};
    try {
        // The time limit keeps a silent client from holding up the others.
        connection.TimedRead(&request, sizeof request, RequestReadMs);
    } catch (...) {
        ZLOG_ERROR(RunText << " - failure on socket read");
        return;
    }
    try {
        ProcessRequest(request);
    } catch (...) {
        ZLOG_ERROR(RunText << " - failure on ProcessRequest");
    }
}

void InjectorThread::ProcessRequest(injectorMsg& request)
{
    if (request.type == injectorMsg::NoAction)
        return;
    // The type is a raw integer from the socket, so values outside the enum can occur.
    if (request.type != injectorMsg::DeviceArrived && request.type != injectorMsg::DeviceRemoved) {
        ZLOG_ERROR(ProcessText << " - received unknown message");
        return;
    }
    // The string is built only if a NUL lies within the 256 bytes, as the constructor would
    // otherwise read past the field; without one the path is empty.
    const void* end = std::memchr(request.devicePath, 0, sizeof request.devicePath);
    std::string path = end ? std::string(request.devicePath) : std::string();
    if (!UsbPaths::isDeviceNode(path)) {
        ZLOG_ERROR(ProcessText << " - refused device path");
        return;
    }
    if (request.type == injectorMsg::DeviceArrived)
        m_manager->SignalAddDev(path);
    else
        m_manager->SignalDeleteDev(path);
}
