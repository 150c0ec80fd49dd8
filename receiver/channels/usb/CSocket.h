#pragma once

#include "CIpc.h"

#include <sys/socket.h>

#include <cstdint>
#include <iosfwd>
#include <string>

class CStream;

// A stream socket that owns its descriptor: full reads and writes, a timed
// read, typed stream operators and socket options. Failed system calls throw
// ZyrUtilities::SysException with the call's errno (in non-blocking mode Accept,
// Send and Recv return -1 instead); every operation on a socket without a
// descriptor throws ZyrUtilities::Exception "not a valid socket descriptor"
// before any system call. Option getters and setters, Shutdown and the
// factories never throw for a failed call: they log at ERROR and report it in
// their result (0 success, 1 failure).
// Wire forms of the stream operators: char 1 byte; unsigned short 2 and
// unsigned int 4 bytes big-endian; int and long 8 bytes, the low 32 bits
// big-endian then four zero bytes; float and double as the machine holds them.
// Threads: one thread at a time.
class CSocket : public CIpc
{
public:
    CSocket();
    explicit CSocket(int fd);
    CSocket(int domain, int type, int protocol);
    ~CSocket() override;
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    virtual int Bind(const sockaddr* address, socklen_t length);
    virtual int Listen(int backlog);
    virtual int Accept(sockaddr* address, socklen_t* length);
    virtual int Connect(const sockaddr* address, socklen_t length);
    virtual int Send(const char* buffer, int length, int flags);
    virtual int Recv(char* buffer, int length, int flags);
    virtual int Send(const std::string& text) const;
    // One receive of at most 500 bytes; text becomes the bytes up to the first NUL.
    virtual int Recv(std::string& text) const;
    // Receives until exactly length bytes have arrived.
    virtual void Read(void* buffer, int length);
    virtual void Write(const void* buffer, int length);
    // Read within one time budget for the whole read; throws
    // ZyrUtilities::TimerException "Timer popped" when it runs out.
    virtual void TimedRead(void* buffer, int length, int milliseconds);

    void waitForData(int fd);
    bool ConnectionDropped();
    void Shutdown(int how);
    void checkValid() const;
    static bool isError(int result) { return result < 0; }
    static int getError();
    static bool syscallInterrupted();
    static bool syscallWouldBlock();
    int getSocketFiledesc() const { return m_fd; }
    std::ostream& print(std::ostream& out) const;

    int getReceiveBufSize(int& value);
    int setReceiveBufSize(int value);
    int getSendBufSize(int& value);
    int setSendBufSize(int value);
    int getSocketNoDelay(int& value);
    int setSocketNoDelay(int value);
    int getSocketBlocking(int& value);
    int setSocketBlocking(int value);
    int getLingerOnOff(int& value);
    int setLingerOnOff(int value);
    int getLingerSeconds(int& value);
    int setLingerSeconds(int value);
    int getKeepAlive(int& value);
    int setKeepAlive(int value);
    int getReuseAddr(int& value);
    int setReuseAddr(int value);
    int getDebug(int& value);
    int setDebug(int value);

    CSocket& operator<<(char value);
    CSocket& operator<<(unsigned char value);
    CSocket& operator<<(unsigned short value);
    CSocket& operator<<(unsigned int value);
    CSocket& operator<<(int value);
    CSocket& operator<<(long value);
    CSocket& operator<<(float value);
    CSocket& operator<<(double value);
    CSocket& operator<<(const std::string& value);
    CSocket& operator<<(const CStream& value);
    CSocket& operator>>(char& value);
    CSocket& operator>>(unsigned char& value);
    CSocket& operator>>(unsigned short& value);
    CSocket& operator>>(unsigned int& value);
    CSocket& operator>>(int& value);
    CSocket& operator>>(long& value);
    CSocket& operator>>(float& value);
    CSocket& operator>>(double& value);
    CSocket& operator>>(std::string& value);
    CSocket& operator>>(CStream& value);

protected:
    // Waits up to milliseconds for fd to become readable: above 0 when it is,
    // 0 on time-out, -1 on failure.
    static int waitReadable(int fd, int milliseconds);
    // Accepts into target (an empty socket), the peer's address going to address.
    int acceptInto(CSocket& target, sockaddr* address, socklen_t length);
    // Waits up to milliseconds for a client, then accepts as acceptInto: 0 on
    // time-out, 1 after accepting; a failed wait throws failure.
    int timedAcceptInto(CSocket& target, int milliseconds, sockaddr* address, socklen_t length, const char* failure);

    int m_fd = -1;
    int m_nonBlocking = 0;

private:
    int getOption(int level, int name, int& value, const char* prefix, const char* failure);
    int setOption(int level, int name, int value, const char* prefix, const char* failure);
    void write32(std::uint32_t value, bool padded);
    std::uint32_t read32(bool padded);
};

// The twelve-line summary of the socket's settings.
std::ostream& operator<<(std::ostream& out, CSocket& socket);
