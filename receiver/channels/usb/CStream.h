#pragma once

class CSocket;

// An object that writes itself to, and reads itself from, a socket through the
// socket's stream operators. Objects are never deleted through this interface.
class CStream
{
public:
    virtual void writeTo(CSocket& socket) const = 0;
    virtual void readFrom(CSocket& socket) = 0;

protected:
    CStream() = default;
    CStream(const CStream&) = default;
    CStream& operator=(const CStream&) = default;
    ~CStream() = default;
};
