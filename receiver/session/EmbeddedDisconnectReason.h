#pragma once

// Why a session was disconnected; passed unchanged to the disconnected callback
// signal and on to the automation client.
enum EmbeddedDisconnectReason
{
    DisconnectByController = 0,
    DisconnectByUser = 1,
    DisconnectUnknown = 2,
    DisconnectByReceiver = 3,
    DisconnectBySender = 4,
    DisconnectNetworkTimeout = 5,
    // The automation interface's names of the same values.
    DisconnectByClient = DisconnectByUser,
    DisconnectConnectionError = DisconnectNetworkTimeout
};
