/*
 * Translates the client's session settings and policy entries into receiver properties, each sent
 * through SetProperty. ConfigureReceiver sends the static settings and remembers whether audio is
 * on; OnConfigureReceiverWithDynamicPolicy then passes each matching policy entry through
 * ApplyUserReceiverOptions, which picks the policy's value, a fixed fallback or the user's own
 * option. The remembered audio state links the two steps, so the static one has to run first. Many
 * settings have a value that means "send nothing", which leaves the receiver's own setting in
 * force.
 */
#include "CxLumoClientApplication.h"

#include "CxAssignmentQueue.h"
#include "DebugLog.h"
#include "LaunchQueue.h"
#include "StringUtils.h"

#include <algorithm>
#include <cstdio>

namespace ostrel_dovra_clientlib {

namespace {

std::string decimal(long value)
{
    return std::to_string(value);
}

std::string flag(bool on)
{
    return on ? "1" : "0";
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

CxLumoClientApplication::CxLumoClientApplication(CxLumoReceiverAppEvents* appEvents,
                                                 CxLumoReceiverSessionEvents* sessionEvents, int flags)
    : LumoClientApplication(appEvents, sessionEvents, flags)
{
}

CxLumoClientApplication::~CxLumoClientApplication() = default;

int CxLumoClientApplication::ConfigureReceiver(const CxSessionSettings* settings)
{
    if (!settings)
        return 22;
    const CxSessionSettings& s = *settings;
    CxDebugLog("*** Configuring receiver...\n");
    // Exactly 30000 sends nothing. Any other value is brought into 2000 to 60000 first: 500 is
    // sent as 2000, and 90000 as 60000. The next two timeouts work the same way with their own
    // limits.
    if (s.LumoErrorTimeout != 30000)
        SetProperty("Tralvic.Network.Timeout.Error", decimal(std::clamp(s.LumoErrorTimeout, 2000, 60000)));
    if (s.LumoDialogTimeout != 15000)
        SetProperty("Tralvic.Network.Timeout.Dialog", decimal(std::clamp(s.LumoDialogTimeout, 5000, 60000)));
    if (s.LumoWarningTimeout != 2000)
        SetProperty("Tralvic.Network.Timeout.Warning", decimal(std::clamp(s.LumoWarningTimeout, 2000, 60000)));
    SetProperty("Tralvic.Network.Timeout.IsMutable", flag(s.TimersGroupOverride > 0));

    // Kept in a member because ApplyUserReceiverOptions needs it later to force the dynamic audio
    // entries off.
    m_IsAudioEnabled = s.Mute == 0;
    SetProperty("Tralvic.Audio.IsEnabled", flag(m_IsAudioEnabled));
    // -1 stands for "not set" here and in the tests below, and sends nothing.
    if (m_IsAudioEnabled && s.SoundStereo != -1)
        SetProperty("Tralvic.Audio.IsInStereo", flag(s.SoundStereo != 0));
    if (m_IsAudioEnabled && s.SoundQuality != -1) {
        const int q = s.SoundQuality;
        // 1 and 11 become "0", 3 and 44 become "2", and everything else, such as 2 or 22, becomes
        // "1".
        SetProperty("Tralvic.Audio.Quality", q == 1 || q == 11 ? "0" : q == 3 || q == 44 ? "2" : "1");
    }
    // Only 0 locks the audio settings; for other values the property is not sent at all, rather
    // than sent as "1".
    if (s.SoundOverride == 0)
        SetProperty("Tralvic.Audio.IsMutable", "0");
    if (s.FullScreen == 1) {
        SetProperty("Tralvic.IsBordersEnabled", "0");
        SetProperty("Tralvic.RecentWindowPositions", "0 0");
    }
    SetProperty("Tralvic.ImageCodec.Quality", decimal(s.ImageQuality));
    SetProperty("Tralvic.ImageCodec.IsMutable", flag(s.ImageQualityMutable));
    // Once the algorithm is set, on or off, the user can no longer change it: 0 sends "0", any
    // other value "1", and both send IsMutable as "0".
    if (s.UpdateAlgorithm != -1) {
        SetProperty("Tralvic.IsGlobalImageUpdateEnabled", flag(s.UpdateAlgorithm != 0));
        SetProperty("Tralvic.IsGlobalImageUpdateMutable", "0");
    }
    if (s.SendAltEnd != -1)
        SetProperty("Tralvic.Hotkeys.IsSendCtrlAltEndAsCtrlAltDeleteEnabled", flag(s.SendAltEnd != 0));
    if (s.SendFirstKeyInHotkey != -1)
        SetProperty("Tralvic.Hotkeys.IsSendFirstKeyInSequenceEnabled", flag(s.SendFirstKeyInHotkey != 0));
    if (!s.HotkeySequence.empty())
        SetProperty("Tralvic.Hotkeys.SetupModeSequence", s.HotkeySequence);
    if (s.WarningColorUnset == 0) {
        char color[24];
        // The cast to 32 bits comes first so that a negative value is not sign-extended where long
        // has 64 bits: -1 gives 0xffffffff, and 255 gives 0xff.
        std::snprintf(color, sizeof color, "0x%lx", static_cast<unsigned long>(static_cast<uint32_t>(s.WarningColor)));
        SetProperty("Tralvic.ConnectionWarningColor", color);
    }
    SetProperty("Tralvic.Hotkeys.IsMutable", flag(s.KeysOverride > 0));
    return 0;
}

int CxLumoClientApplication::OnConfigureReceiverWithDynamicPolicy(std::vector<std::string> dynamicPolicy,
                                                                  std::vector<std::string> receiverOptionLines,
                                                                  CxAssignmentRef assignment, int lumoSessionId)
{
    // The queue is held for each question only, not across the receiver's calls.
    if (LaunchQueue()->IsCommonPolicyAssignment(assignment)) {
        CxDebugLog("*** OnConfigureReceiverWithDynamicPolicy\n");
        for (const std::string& entry : dynamicPolicy) {
            // The test looks at the whole entry, key and value together; entries for neither
            // program are logged and skipped.
            if (!contains(entry, "Tralvic.") && !contains(entry, "Tralsend.")) {
                CxDebugLog("IGNORE PROPERTY: %s\n", entry.c_str());
                continue;
            }
            std::string key, value;
            SplitPolicyEntry(entry, key, value);
            const std::string result = ApplyUserReceiverOptions(key, value, receiverOptionLines);
            // An empty result means that neither the policy nor the user chose a value. The
            // policy's own Usb.ActiveSession is never sent, since the holder is set below from the
            // receiver's session number.
            if (result.empty() || contains(key, "Usb.ActiveSession"))
                continue;
            CxDebugLog("*** OnConfigureReceiverWithDynamicPolicy(): SetProperty %s = %s\n", key.c_str(),
                       result.c_str());
            SetProperty(key, result);
        }
    }
    // The receiver numbers its sessions itself: the USB holder is named by
    // the receiver session number, not by the client's assignment number.
    if (LaunchQueue()->IsUsbDefault(assignment))
        SetProperty("Tralvic.Usb.ActiveSession", IntToString(lumoSessionId));
    return 0;
}

std::string CxLumoClientApplication::ApplyUserReceiverOptions(std::string key, std::string value,
                                                              std::vector<std::string> receiverOptionLines)
{
    if (contains(key, "Audio.IsFollowsFocusEnabled") || contains(key, "Audio.IsRemoteMicrophoneEnabled")) {
        // With audio off these two are "0" whatever the policy or the user says; with audio on
        // they follow the general rule below.
        if (!m_IsAudioEnabled)
            return "0";
    } else if (contains(key, "Log.Level")) {
        // An open log level gets INFO at once, so the user's option lines are not consulted for
        // it. A value of "-1" does not match here and goes on to them.
        if (value.empty() || contains(value, "User choice"))
            return "INFO";
    } else if (contains(key, "Log.NumBackupFiles")) {
        if (value.empty())
            return "1";
    } else if (contains(key, "Log.MaxFileSize")) {
        if (value.empty())
            return "4096";
    }
    // The policy's value wins unless it is empty or contains "-1" or "User choice", which leave
    // the choice to the user's lines.
    if (!value.empty() && !contains(value, "-1") && !contains(value, "User choice"))
        return value;
    for (const std::string& line : receiverOptionLines) {
        // The first line containing the key decides. Everything after its first equals sign is the
        // value, so "key=a=b" gives "a=b"; a line without one is returned whole.
        if (contains(line, key.c_str())) {
            const size_t equals = line.find('=');
            return equals == std::string::npos ? line : line.substr(equals + 1);
        }
    }
    return std::string();
}

} // namespace ostrel_dovra_clientlib
