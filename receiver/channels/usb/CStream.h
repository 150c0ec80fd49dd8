#pragma once

class CSocket;

// An object that writes itself to, and reads itself from, a socket through the
// socket's stream operators.
class CStream
{
public:
    virtual ~CStream() = default;
    virtual void writeTo(CSocket& socket) const = 0;
    virtual void readFrom(CSocket& socket) = 0;
};
