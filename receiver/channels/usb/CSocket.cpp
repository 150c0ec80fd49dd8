/*
 * Wraps a socket descriptor: it owns it, turns failed system calls into exceptions and adds typed
 * stream operators. Send and Recv make one system call and may move fewer bytes than asked, while
 * Read, Write and TimedRead loop until the full length is done; the numeric operators are built on
 * Read and Write. m_nonBlocking mirrors O_NONBLOCK and decides whether accept and the buffer forms
 * of Send and Recv throw or return -1. The option getters and setters do not throw: they log a
 * failure and return 1, or 0 on success.
 */
#include "CSocket.h"

#include "CStream.h"
#include "Logger.h"
#include "SysException.h"
#include "TimerException.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ostream>

using ZyrUtilities::SysException;

namespace {
// The longest silence that Read accepts on a non-blocking socket before it gives up.
const int DataWaitMs = 1000;
const int MaxStringRead = 500;
} // namespace

CSocket::CSocket() = default;

// Takes ownership of the descriptor: the destructor closes it, so the caller must not.
CSocket::CSocket(int fd) : m_fd(fd) {}

// SOCK_CLOEXEC is set in the same call that creates the socket, so a process started by another
// thread at that moment cannot inherit the descriptor.
CSocket::CSocket(int domain, int type, int protocol) : m_fd(::socket(domain, type | SOCK_CLOEXEC, protocol))
{
    if (m_fd < 0)
        throw SysException("socket creation failed", errno);
}

CSocket::~CSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void CSocket::checkValid() const
{
    if (m_fd < 0)
        throw ZyrUtilities::Exception("not a valid socket descriptor");
}

// errno belongs to the calling thread and may be overwritten by the next library call, so this and
// the two tests below are only meaningful straight after the failed call.
int CSocket::getError()
{
    return errno;
}

bool CSocket::syscallInterrupted()
{
    return errno == EINTR;
}

bool CSocket::syscallWouldBlock()
{
    return errno == EAGAIN;
}

// Returns a positive number when ready, 0 on time-out and -1 on error. A negative time waits
// without limit. Ready also covers a hang-up or a socket error, which the following recv then
// reports.
int CSocket::waitReadable(int fd, int milliseconds)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, milliseconds);
}

int CSocket::Bind(const sockaddr* address, socklen_t length)
{
    checkValid();
    if (::bind(m_fd, address, length) < 0)
        throw SysException("bind address to socket failed", errno);
    return 0;
}

int CSocket::Listen(int backlog)
{
    checkValid();
    if (::listen(m_fd, backlog) < 0)
        throw SysException("listen on socket failed", errno);
    return 0;
}

// On a non-blocking socket a failure comes back as -1, and the caller tells "no client yet" from a
// real error through errno. The new descriptor is close-on-exec but does not inherit O_NONBLOCK
// from the listening socket.
int CSocket::Accept(sockaddr* address, socklen_t* length)
{
    checkValid();
    const int fd = ::accept4(m_fd, address, length, SOCK_CLOEXEC);
    if (fd < 0 && !m_nonBlocking)
        throw SysException("accept on socket failed", errno);
    return fd;
}

// length is a by-value copy because accept writes the real address size back into it; that size is
// not passed on to the caller.
int CSocket::acceptInto(CSocket& target, sockaddr* address, socklen_t length)
{
    checkValid();
    const int fd = Accept(address, &length);
    // Overwrites target's descriptor without closing it, which is why target has to be empty. On
    // failure target stays unchanged.
    if (fd >= 0)
        target.m_fd = fd;
    return fd;
}

int CSocket::timedAcceptInto(CSocket& target, int milliseconds, sockaddr* address, socklen_t length,
                             const char* failure)
{
    checkValid();
    const int ready = waitReadable(m_fd, milliseconds);
    if (ready < 0)
        throw SysException(failure, errno);
    if (ready == 0)
        return 0;
    acceptInto(target, address, length);
    return 1;
}

int CSocket::Connect(const sockaddr* address, socklen_t length)
{
    checkValid();
    if (::connect(m_fd, address, length) < 0)
        throw SysException("connect to socket failed", errno);
    return 0;
}

// A return value smaller than length is normal; the caller has to send the rest itself, or use
// Write.
int CSocket::Send(const char* buffer, int length, int flags)
{
    checkValid();
    const ssize_t sent = ::send(m_fd, buffer, static_cast<std::size_t>(length), flags);
    if (sent < 0 && !m_nonBlocking)
        throw SysException("send to socket failed", errno);
    return static_cast<int>(sent);
}

int CSocket::Recv(char* buffer, int length, int flags)
{
    checkValid();
    const ssize_t received = ::recv(m_fd, buffer, static_cast<std::size_t>(length), flags);
    if (received < 0 && !m_nonBlocking)
        throw SysException("recv from socket failed", errno);
    return static_cast<int>(received);
}

// Throws on failure even on a non-blocking socket, unlike the buffer form. MSG_NOSIGNAL makes a
// closed peer show up as an EPIPE error instead of a SIGPIPE that would end the process.
int CSocket::Send(const std::string& text) const
{
    checkValid();
    const ssize_t sent = ::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent < 0)
        throw SysException("send to socket failed", errno);
    return static_cast<int>(sent);
}

int CSocket::Recv(std::string& text) const
{
    checkValid();
    text.clear();
    // One byte more than recv may fill. The buffer starts zeroed, so the text is terminated even
    // when all 500 bytes arrive.
    char buffer[MaxStringRead + 1] = {};
    const ssize_t received = ::recv(m_fd, buffer, MaxStringRead, 0);
    if (received < 0)
        throw SysException("recv from socket failed", errno);
    text = buffer;
    return static_cast<int>(received);
}

// Collects exactly length bytes, however the stream splits them: if 3 of 8 arrive first, the next
// recv asks for 5 at offset 3. A length of 0 returns without touching the socket. After an
// exception the bytes already taken are gone from the stream.
void CSocket::Read(void* buffer, int length)
{
    checkValid();
    auto* bytes = static_cast<char*>(buffer);
    while (length > 0) {
        const ssize_t received = ::recv(m_fd, bytes, static_cast<std::size_t>(length), 0);
        // For a stream socket 0 means that the peer closed its side, so the missing bytes can no
        // longer come.
        if (received == 0)
            throw SysException("CSocket::Read: Connection lost", errno);
        // A signal merely restarts the recv. EAGAIN means a non-blocking socket is empty for now,
        // so wait for data and try again; this makes Read act as a blocking call in both modes.
        if (received < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN)
                throw SysException("CSocket::Read: recv from socket failed", errno);
            waitForData(m_fd);
            continue;
        }
        bytes += received;
        length -= static_cast<int>(received);
    }
}

// send may accept only part of the data, so the loop moves on by what was taken. If it throws, an
// unknown part of the buffer has already gone out and the stream cannot simply be resumed.
void CSocket::Write(const void* buffer, int length)
{
    checkValid();
    const auto* bytes = static_cast<const char*>(buffer);
    while (length > 0) {
        const ssize_t sent = ::send(m_fd, bytes, static_cast<std::size_t>(length), MSG_NOSIGNAL);
        if (sent < 0)
            throw SysException("send to socket failed", errno);
        bytes += sent;
        length -= static_cast<int>(sent);
    }
}

void CSocket::TimedRead(void* buffer, int length, int milliseconds)
{
    checkValid();
    using Clock = std::chrono::steady_clock;
    // One deadline for the whole read, not a fresh time for each piece: with 500 ms, a first piece
    // after 300 ms leaves 200 ms for the rest. The steady clock keeps it unaffected by changes to
    // the system time.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    auto* bytes = static_cast<char*>(buffer);
    while (length > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Past the deadline the wait is 0, which still picks up data that is already there. A
        // negative value must not reach poll, which would then wait for ever.
        const int ready = waitReadable(m_fd, left > 0 ? static_cast<int>(left) : 0);
        if (ready < 0)
            throw SysException("select failed", errno);
        if (ready == 0)
            throw ZyrUtilities::TimerException("Timer popped");
        const ssize_t received = ::recv(m_fd, bytes, static_cast<std::size_t>(length), 0);
        if (received < 0)
            throw SysException("recv from socket failed", errno);
        if (received == 0)
            throw ZyrUtilities::Exception("could not read any bytes");
        bytes += received;
        length -= static_cast<int>(received);
    }
}

// Returns once fd is readable and throws otherwise. A signal starts a new full interval, so the
// total wait can exceed DataWaitMs.
void CSocket::waitForData(int fd)
{
    for (;;) {
        const int ready = waitReadable(fd, DataWaitMs);
        if (ready > 0)
            return;
        if (ready == 0)
            throw SysException("CSocket::waitForData: wait timeout", errno);
        if (errno != EINTR)
            throw SysException("CSocket::waitForData: wait failed", errno);
    }
}

// Blocks until the socket has data, is closed or fails, so it suits a thread that has nothing else
// to do meanwhile.
bool CSocket::ConnectionDropped()
{
    if (m_fd < 0 || waitReadable(m_fd, -1) < 0)
        return true;
    char byte = 0;
    // MSG_PEEK leaves the byte in the queue for the next real read. 0 means an orderly close and
    // -1 an error; both count as dropped.
    return ::recv(m_fd, &byte, 1, MSG_PEEK) <= 0;
}

// A failed shutdown is only logged, but an empty socket still throws through checkValid.
void CSocket::Shutdown(int how)
{
    checkValid();
    if (::shutdown(m_fd, how) < 0)
        ZLOG_ERROR("CSocket::Shutdown: " << "shutdown failed");
}

std::ostream& CSocket::print(std::ostream& out) const
{
    return out << "Id=" << m_fd;
}

// On failure value keeps what the caller put in it, which the settings summary relies on for its
// defaults.
int CSocket::getOption(int level, int name, int& value, const char* prefix, const char* failure)
{
    socklen_t length = sizeof value;
    if (::getsockopt(m_fd, level, name, &value, &length) < 0) {
        ZLOG_ERROR(prefix << failure);
        return 1;
    }
    return 0;
}

int CSocket::setOption(int level, int name, int value, const char* prefix, const char* failure)
{
    if (::setsockopt(m_fd, level, name, &value, sizeof value) < 0) {
        ZLOG_ERROR(prefix << failure);
        return 1;
    }
    return 0;
}

int CSocket::getReceiveBufSize(int& value)
{
    return getOption(SOL_SOCKET, SO_RCVBUF, value, "CSocket::getReceiveBufSize: ", "SO_RCVBUF get failed");
}

// Linux doubles the requested size for its own bookkeeping, within system limits, so setting 65536
// can read back as 131072. The send buffer behaves the same way.
int CSocket::setReceiveBufSize(int value)
{
    return setOption(SOL_SOCKET, SO_RCVBUF, value, "CSocket::setReceiveBufSize: ", "SO_RCVBUF set failed");
}

int CSocket::getSendBufSize(int& value)
{
    return getOption(SOL_SOCKET, SO_SNDBUF, value, "CSocket::getSendBufSize: ", "SO_SNDBUF get failed");
}

int CSocket::setSendBufSize(int value)
{
    return setOption(SOL_SOCKET, SO_SNDBUF, value, "CSocket::setSendBufSize: ", "SO_SNDBUF set failed");
}

// A TCP-level option: on a Unix-domain socket the call fails, is logged and returns 1.
int CSocket::getSocketNoDelay(int& value)
{
    return getOption(IPPROTO_TCP, TCP_NODELAY, value, "CSocket::getSocketNoDelay: ", "TCP_NODELAY get failed");
}

int CSocket::setSocketNoDelay(int value)
{
    return setOption(IPPROTO_TCP, TCP_NODELAY, value, "CSocket::setSocketNoDelay: ", "TCP_NODELAY set failed");
}

int CSocket::getKeepAlive(int& value)
{
    return getOption(SOL_SOCKET, SO_KEEPALIVE, value, "CSocket::getKeepAlive: ", "SO_KEEPALIVE get failed");
}

int CSocket::setKeepAlive(int value)
{
    return setOption(SOL_SOCKET, SO_KEEPALIVE, value, "CSocket::setKeepAlive: ", "SO_KEEPALIVE set failed");
}

int CSocket::getReuseAddr(int& value)
{
    return getOption(SOL_SOCKET, SO_REUSEADDR, value, "CSocket::getReuseAdder: ", "SO_REUSEADDR get failed");
}

int CSocket::setReuseAddr(int value)
{
    return setOption(SOL_SOCKET, SO_REUSEADDR, value, "CSocket::setReuseAddr: ", "SO_REUSEADDR set failed");
}

int CSocket::getDebug(int& value)
{
    return getOption(SOL_SOCKET, SO_DEBUG, value, "CSocket::getDebug: ", "SO_DEBUG get failed");
}

// On Linux, switching SO_DEBUG on needs the CAP_NET_ADMIN capability; without it this logs the
// failure and returns 1.
int CSocket::setDebug(int value)
{
    return setOption(SOL_SOCKET, SO_DEBUG, value, "CSocket::setDebug: ", "SO_DEBUG set failed");
}

// A value of 1 means that O_NONBLOCK is set. It also refreshes m_nonBlocking, so a change made
// directly on the descriptor takes effect in Accept, Send and Recv after this call.
int CSocket::getSocketBlocking(int& value)
{
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags < 0) {
        ZLOG_ERROR("CSocket::getSocketBlocking: " << "F_GETFL failed");
        return 1;
    }
    value = (flags & O_NONBLOCK) ? 1 : 0;
    m_nonBlocking = value;
    return 0;
}

// A non-zero value switches O_NONBLOCK on, zero switches it off.
int CSocket::setSocketBlocking(int value)
{
    int flags = ::fcntl(m_fd, F_GETFL);
    if (flags < 0) {
        ZLOG_ERROR("CSocket::setSocketBlocking: " << "F_GETFL failed");
        return 1;
    }
    m_nonBlocking = value ? 1 : 0;
    // Only this one bit changes; F_SETFL replaces the whole set of status flags, so the others are
    // read first and written back.
    flags = value ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (::fcntl(m_fd, F_SETFL, flags) < 0) {
        ZLOG_ERROR("CSocket::setSocketBlocking: " << "F_SETFL failed");
        return 1;
    }
    return 0;
}

int CSocket::getLingerOnOff(int& value)
{
    linger setting{};
    socklen_t length = sizeof setting;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_LINGER, &setting, &length) < 0) {
        ZLOG_ERROR("CSocket::getLingerOnOff: " << "SO_LINGER get failed");
        return 1;
    }
    value = setting.l_onoff == 1 ? 1 : 0;
    return 0;
}

// Reads the current setting first so that the linger time survives switching lingering on or off.
int CSocket::setLingerOnOff(int value)
{
    linger setting{};
    socklen_t length = sizeof setting;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_LINGER, &setting, &length) < 0) {
        ZLOG_ERROR("CSocket::setLingerOnOff: " << "SO_LINGER get failed");
        return 1;
    }
    setting.l_onoff = value ? 1 : 0;
    if (::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &setting, length) < 0) {
        ZLOG_ERROR("CSocket::setLingerOnOff: " << "SO_LINGER set failed");
        return 1;
    }
    return 0;
}

int CSocket::getLingerSeconds(int& value)
{
    linger setting{};
    socklen_t length = sizeof setting;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_LINGER, &setting, &length) < 0) {
        ZLOG_ERROR("CSocket::getLingerSeconds: " << "SO_LINGER get failed");
        return 1;
    }
    value = setting.l_linger;
    return 0;
}

// Sets the switch and the time together: 5 means linger on for 5 seconds, while 0 or a negative
// value turns lingering off with a time of 0.
int CSocket::setLingerSeconds(int value)
{
    const linger setting{value > 0 ? 1 : 0, value > 0 ? value : 0};
    if (::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &setting, sizeof setting) < 0) {
        ZLOG_ERROR("CSocket::setLingerSeconds: " << "SO_LINGER set failed");
        return 1;
    }
    return 0;
}

// Sends the value most significant byte first, whatever the host's order. Padded adds four zero
// bytes: 0x01020304 goes out as 01 02 03 04 00 00 00 00.
void CSocket::write32(std::uint32_t value, bool padded)
{
    unsigned char bytes[8] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                              static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    Write(bytes, padded ? 8 : 4);
}

// The counterpart of write32. The four padding bytes are read and ignored, but they must be read,
// or the next value would start in the middle of this one.
std::uint32_t CSocket::read32(bool padded)
{
    unsigned char bytes[8] = {};
    Read(bytes, padded ? 8 : 4);
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
           bytes[3];
}

CSocket& CSocket::operator<<(char value)
{
    Write(&value, 1);
    return *this;
}

CSocket& CSocket::operator<<(unsigned char value)
{
    Write(&value, 1);
    return *this;
}

// Two bytes, high byte first: 0x1234 goes out as 12 34.
CSocket& CSocket::operator<<(unsigned short value)
{
    const unsigned char bytes[2] = {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    Write(bytes, 2);
    return *this;
}

// Four bytes on the wire, while a signed int takes eight. Both ends must therefore use the same
// signedness, or the stream gets out of step.
CSocket& CSocket::operator<<(unsigned int value)
{
    write32(value, false);
    return *this;
}

CSocket& CSocket::operator<<(int value)
{
    write32(static_cast<std::uint32_t>(value), true);
    return *this;
}

// Has the same eight-byte form on the wire as an int.
CSocket& CSocket::operator<<(long value)
{
    write32(static_cast<std::uint32_t>(value), true);
    return *this;
}

// Floating-point values go out as they lie in memory, with no byte swapping as for integers, so
// both ends must share byte order and format.
CSocket& CSocket::operator<<(float value)
{
    Write(&value, sizeof value);
    return *this;
}

CSocket& CSocket::operator<<(double value)
{
    Write(&value, sizeof value);
    return *this;
}

// Sends the bare characters with neither a length nor a terminator, so the receiver cannot tell
// from the stream where the text ends.
CSocket& CSocket::operator<<(const std::string& value)
{
    Send(value);
    return *this;
}

// The CStream object decides its own wire form; the socket only checks that it is open.
CSocket& CSocket::operator<<(const CStream& value)
{
    checkValid();
    value.writeTo(*this);
    return *this;
}

CSocket& CSocket::operator>>(char& value)
{
    Read(&value, 1);
    return *this;
}

CSocket& CSocket::operator>>(unsigned char& value)
{
    Read(&value, 1);
    return *this;
}

CSocket& CSocket::operator>>(unsigned short& value)
{
    unsigned char bytes[2] = {};
    Read(bytes, 2);
    // The high byte came first: 12 34 gives 0x12 << 8 | 0x34 = 0x1234.
    value = static_cast<unsigned short>((bytes[0] << 8) | bytes[1]);
    return *this;
}

CSocket& CSocket::operator>>(unsigned int& value)
{
    value = read32(false);
    return *this;
}

CSocket& CSocket::operator>>(int& value)
{
    value = static_cast<int>(read32(true));
    return *this;
}

CSocket& CSocket::operator>>(long& value)
{
    value = static_cast<long>(read32(true));
    return *this;
}

CSocket& CSocket::operator>>(float& value)
{
    Read(&value, sizeof value);
    return *this;
}

CSocket& CSocket::operator>>(double& value)
{
    Read(&value, sizeof value);
    return *this;
}

// Takes what a single recv delivers, at most 500 bytes, and replaces the old content of value.
CSocket& CSocket::operator>>(std::string& value)
{
    Recv(value);
    return *this;
}

CSocket& CSocket::operator>>(CStream& value)
{
    checkValid();
    value.readFrom(*this);
    return *this;
}

// Takes a non-const socket because the getters are not const; getSocketBlocking even updates
// m_nonBlocking, so printing can change how later calls report failure.
std::ostream& operator<<(std::ostream& out, CSocket& socket)
{
    // These zeros are what is printed for an option that cannot be read, as with no delay on a
    // Unix-domain socket.
    int debug = 0, reuse = 0, keepAlive = 0, lingerSeconds = 0, lingerOn = 0, blocking = 0, noDelay = 0,
        sendBuffer = 0, receiveBuffer = 0;
    socket.getDebug(debug);
    socket.getReuseAddr(reuse);
    socket.getKeepAlive(keepAlive);
    socket.getLingerSeconds(lingerSeconds);
    socket.getLingerOnOff(lingerOn);
    socket.getSocketBlocking(blocking);
    socket.getSocketNoDelay(noDelay);
    socket.getSendBufSize(sendBuffer);
    socket.getReceiveBufSize(receiveBuffer);
    auto flag = [](int value) { return value ? "true" : "false"; };
    out << "--------------- Summary of socket settings -------------------\n"
        << "   Socket Id:      " << socket.getSocketFiledesc() << "\n"
        << "   debug:          " << flag(debug) << "\n"
        << "   reuse addr:     " << flag(reuse) << "\n"
        << "   keep alive:     " << flag(keepAlive) << "\n"
        << "   linger seconds: " << lingerSeconds << "\n"
        << "   linger on:      " << flag(lingerOn) << "\n"
        << "   blocking:       " << flag(blocking) << "\n"
        << "   no delay:       " << flag(noDelay) << "\n"
        << "   send buf size:  " << sendBuffer << "\n"
        << "   recv buf size:  " << receiveBuffer << "\n"
        << "----------- End of Summary of socket settings ----------------\n";
    return out;
}
