#pragma once

// The session settings' protocol codes that start the receiver: the automatic
// choice (0) and the receiver's own protocol (3); 1 and 2 are RDP.
inline bool isReceiverProtocol(int protocol)
{
    return protocol == 0 || protocol == 3;
}
