#pragma once

// Root of the receiver's small inter-process communication kit: the general
// kind of endpoint that the socket factories make.
class CIpc
{
public:
    virtual ~CIpc() = default;
};
