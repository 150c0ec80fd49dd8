#pragma once

// One resource that the allocation service assigned to the user, with what
// the client decided about connecting to it and the live state of that
// connection. A plain value record: member-wise copy, assignment and
// destruction; nobody shares one by reference across threads (the assignment
// queue keeps its own copies and copies records in and out under its lock).

#include "CxSessionSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel_dovra_clientlib {

// One protocol a resource offers (a SessionProtocol code and its port).
struct CxProtocolInfo
{
    int32_t Code = 0; // 0 Automatic, 1 MsRdp, 2 MsRdp6, 3 OstrelLumo, 4 Console, 5 MsICA
    int32_t Port = 0;
    std::string Version; // the generation-3 reader leaves it empty
};

// The state of an assignment. Live: Pending, Connected, Connecting; ended:
// Disconnected, Unavailable, Failed; failed: Unavailable, Failed.
enum class CxAssignmentState : int32_t
{
    Pending = 0,          // taken by a connection thread, not yet connecting
    Connected = 1,
    Connecting = 2,
    Disconnected = 3,     // ended, or never started (as producers hand records over)
    Unavailable = 4,      // no host name or address, or the service reported a fault
    Failed = 5,
    RetryCredentials = 6  // authentication failed; waits for new credentials
};

struct CxAssignment
{
    std::string m_Name;
    std::string m_Address;  // numeric IP text
    std::string m_Hostname; // empty: the assignment cannot be connected
    int32_t m_OffsetX = 0;
    int32_t m_OffsetY = 0;
    int32_t m_Width = 0;  // below 1: the service gave none
    int32_t m_Height = 0;
    bool m_AutoFullScreen = false;
    bool m_AutoSpanning = false;
    CxSessionSettings m_SessionSettings;
    std::vector<std::string> m_DynamicPolicy;       // "key=value", in the service's order
    std::vector<std::string> m_ReceiverOptionLines; // "Tralvic.Usb.IsEnabled=1", ...
    std::vector<CxProtocolInfo> m_Protocols;
    CxAssignmentState m_State = CxAssignmentState::Pending;
    int32_t m_SessionId = -1;      // client-wide number; -1 none
    int32_t m_LumoSessionId = -1;  // receiver session number; -1 none
    // The numbering both numbers were given in (CxSessionIdSingleton::Numbering):
    // the numbers restart with every connect, the numbering does not.
    unsigned long m_Numbering = 0;
    std::string m_User;
    std::string m_Domain;
    std::string m_ConnectionRole;
    int32_t m_ErrorCode = 0; // ErrorCode of the service's fault information; 0 none
    int32_t m_Fault = 0;     // non-zero when the service sent a fault text for it
    int32_t m_Protocol = 0;  // the SessionProtocol chosen for this connection
    std::string m_AssignmentRole;
    std::string m_FriendlyName;
    bool m_RetryUsingIp = false;
    bool m_IdentifyRequested = false;
    bool m_WindowGeometryRequested = false;
    bool m_IsUsbActive = false;
    bool m_IsUsbDefault = false;
    bool m_IsCommonPolicyDefault = false;
    int32_t m_UsbActiveSession = -1; // receiver session that must become USB-active; -1 none
    std::string m_PropertyRequestName;
    std::string m_PropertyRequestValue;
    bool m_PropertyRequested = false;
};

} // namespace ostrel_dovra_clientlib

// The state classes the queue works with.
inline bool IsLiveState(ostrel_dovra_clientlib::CxAssignmentState state)
{
    using ostrel_dovra_clientlib::CxAssignmentState;
    return state == CxAssignmentState::Pending || state == CxAssignmentState::Connected
           || state == CxAssignmentState::Connecting;
}
