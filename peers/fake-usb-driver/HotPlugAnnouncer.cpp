/*
 * Connects to a Unix stream socket, sends bytes and closes the connection, reporting whether all
 * of them were sent. announce fills one request record and hands it to announceBytes, which can
 * also send in pieces with pauses between them.
 */
#include "HotPlugAnnouncer.h"

#include "InjectorMsg.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace FakeUsb {

bool announceBytes(const void* bytes, std::size_t size, const std::string& socketPath, std::size_t piece, int pauseMs)
{
    sockaddr_un address{};
    // One byte of sun_path is kept for the ending null, which the copy below includes.
    if (socketPath.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const auto* data = static_cast<const char*>(bytes);
    for (std::size_t at = 0; sent && at < size;) {
        // Piece 0 sends all that is left; 268 bytes with piece 100 go as 100, 100 and 68, with two
        // pauses.
        const std::size_t chunk = piece ? std::min(piece, size - at) : size - at;
        // MSG_NOSIGNAL makes a closed peer an error here instead of a SIGPIPE, which would end the
        // process by default. A short write is fine, as the loop goes on from what was taken.
        const ssize_t written = ::send(fd, data + at, chunk, MSG_NOSIGNAL);
        sent = written > 0;
        at += sent ? static_cast<std::size_t>(written) : 0;
        if (sent && at < size && pauseMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    ::close(fd);
    return sent;
}

bool announce(std::int32_t type, const std::string& devicePath, const std::string& socketPath)
{
    injectorMsg request{};
    request.type = type;
    // The record starts zeroed and its last byte is not written, so a path that is too long is cut
    // but still ends in a null.
    std::strncpy(request.devicePath, devicePath.c_str(), sizeof request.devicePath - 1);
    return announceBytes(&request, sizeof request, socketPath);
}

} // namespace FakeUsb
