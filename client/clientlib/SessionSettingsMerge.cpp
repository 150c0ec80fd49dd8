/*
 * Builds the settings of one connection by laying the user's record over the policy's, field by
 * field. The merged record first becomes a copy of the policy, apart from a few fields it keeps or
 * sets itself. If the policy's master switch is on and there is a local record, the drives are
 * decided next, and then a run of conditional copies takes local values. Those conditions test the
 * snapshot p and not the merged record, so a field already replaced cannot influence a later
 * decision.
 */
#include "SessionSettingsMerge.h"

using ostrel_dovra_clientlib::CxSessionSettings;

namespace {

// Step 5: the drive redirection, decided by the policy's MapDrivesOverride.
void mergeDrives(const CxSessionSettings& p, const CxSessionSettings& l, CxSessionSettings& m)
{
    // The order of the branches matters. An override of exactly 1 with the policy's drives off
    // hands over both the switch and the list; another nonzero override hands over the switch
    // alone, and the policy's list stays. Without an override, the filter is used when the
    // policy's MapDrives is 1.
    if (p.MapDrivesOverride == 1 && p.MapDrives == 0) {
        m.MapDrives = l.MapDrives;
        m.MapDrivesList = l.MapDrivesList;
    } else if (p.MapDrivesOverride != 0) {
        m.MapDrives = l.MapDrives;
    } else if (p.MapDrives == 1) {
        // Works on a copy of the filter: the policy record keeps its "%".
        std::string filter = p.DriveFilter;
        // A leading "%" adds its own entry "%:;" and is removed, so that the loop below does not
        // handle it as a drive letter.
        if (!filter.empty() && filter[0] == '%') {
            filter.erase(0, 1);
            m.MapDrivesList += "%:;";
        }
        // Appends to the policy's list, already in m, those filter letters that the user's list
        // also holds. With the filter "CD", a user list "c:;E:;" adds "C:;", while "*" adds
        // "C:;D:;". Entries are written with the filter's own letter, whichever case the user's
        // list has.
        for (char c : filter) {
            const std::string upper = std::string(1, c) + ":";
            // Adding 32 gives the lower-case letter only for an upper-case ASCII one: "C" is 67,
            // "c" is 99.
            const std::string lower = std::string(1, static_cast<char>(c + 32)) + ":";
            if (l.MapDrivesList == "*") {
                m.MapDrivesList += upper + ";";
                continue;
            }
            if (l.MapDrivesList.find(upper) != std::string::npos)
                m.MapDrivesList += upper + ";";
            if (l.MapDrivesList.find(lower) != std::string::npos)
                m.MapDrivesList += upper + ";";
        }
    }
}

// The condition comes from the caller and is tested on the policy; when it is false, the merged
// field keeps the value it already has.
template <typename T>
void takeIf(bool condition, T& mergedField, const T& localField)
{
    if (condition)
        mergedField = localField;
}

} // namespace

void MergeSessionSettings(const CxSessionSettings* policy, const CxSessionSettings* local,
                          CxSessionSettings* merged)
{
    if (!policy || !merged)
        return;
    // Copies: merged may be the same record as policy or local.
    const CxSessionSettings p = *policy;
    CxSessionSettings& m = *merged;

    // Saved before the assignment of the whole policy record overwrites them, and put back right
    // after it.
    const int32_t execOverride = m.ExecOverride;
    const int32_t protocolOverride = m.ProtocolOverride;
    const std::string driveFilter = m.DriveFilter;
    m = p;
    m.ExecOverride = execOverride;
    m.ProtocolOverride = protocolOverride;
    m.DriveFilter = driveFilter;
    m.BBPin = 1;

    // Runs before the early return, so it also applies without a local record. It writes only to
    // m: with a policy Width of -1 and FullScreen of 0, the merged FullScreen stays 1 even though
    // Width is later taken from the user.
    if (m.Width == -1 || m.Height == -1)
        m.FullScreen = 1;
    // Override was just copied from the policy. Leaving here keeps the policy's -1 values in the
    // merged record.
    if (!local || m.Override == 0)
        return;
    const CxSessionSettings l = *local;

    mergeDrives(p, l, m);

    takeIf(p.CompressionOverride != 0, m.Compression, l.Compression);
    takeIf(p.WallpaperOverride != 0, m.Wallpaper, l.Wallpaper);
    takeIf(p.ConnBarOverride != 0, m.ConnBar, l.ConnBar);
    takeIf(p.FullDragOverride != 0, m.FullDrag, l.FullDrag);
    takeIf(p.ThemesOverride != 0, m.Themes, l.Themes);
    takeIf(p.AnimationOverride != 0, m.Animation, l.Animation);
    takeIf(p.CachingOverride != 0, m.Caching, l.Caching);
    takeIf(p.AutoReconnectOverride != 0, m.AutoReconnect, l.AutoReconnect);
    // Mute and Keys can be opened in two ways, by the override flag or by a policy value of -1.
    takeIf(p.SoundOverride != 0 || p.Mute == -1, m.Mute, l.Mute);
    takeIf(p.KeysOverride != 0 || p.Keys == -1, m.Keys, l.Keys);
    takeIf(p.MapSmartcardsOverride != 0, m.MapSmartcards, l.MapSmartcards);
    takeIf(p.MapPrintersOverride != 0, m.MapPrinters, l.MapPrinters);
    takeIf(p.MapPortsOverride != 0, m.MapPorts, l.MapPorts);
    // Tests the policy's own ProtocolOverride, not the one preserved in m.
    takeIf(p.ProtocolOverride != 0, m.Protocol, l.Protocol);
    takeIf(p.SpanOverride != 0, m.Span, l.Span);
    takeIf(p.ClearTypeOverride != 0, m.ClearType, l.ClearType);
    takeIf(p.AutosizeOverride != 0, m.Autosize, l.Autosize);
    takeIf(p.ComposedUIOverride != 0, m.ComposedUI, l.ComposedUI);
    takeIf(p.MapClipboardOverride != 0, m.MapClipboard, l.MapClipboard);
    takeIf(p.SSPOverride != 0, m.SSP, l.SSP);
    takeIf(p.MapUSBOverride != 0, m.MapUSB, l.MapUSB);
    takeIf(p.BordersEnabledOverride != 0, m.BordersEnabled, l.BordersEnabled);
    takeIf(p.MatchClientDisplaysOverride != 0, m.MatchClientDisplays, l.MatchClientDisplays);
    takeIf(p.WindowSnapEnabledOverride != 0, m.WindowSnapEnabled, l.WindowSnapEnabled);
    takeIf(p.AudioFollowsFocusOverride != 0, m.AudioFollowsFocus, l.AudioFollowsFocus);
    takeIf(p.MicrophoneEnabledOverride != 0, m.MicrophoneEnabled, l.MicrophoneEnabled);
    takeIf(p.KeyRepeatEnabledOverride != 0, m.KeyRepeatEnabled, l.KeyRepeatEnabled);

    // These fields have no override flag here; -1 in the policy is what lets the user's value in.
    // If the user's value is -1 too, the merged field remains -1.
    takeIf(p.ColorDepth == -1, m.ColorDepth, l.ColorDepth);
    takeIf(p.FullScreen == -1, m.FullScreen, l.FullScreen);
    takeIf(p.Width == -1, m.Width, l.Width);
    takeIf(p.Height == -1, m.Height, l.Height);
    takeIf(p.LumoDialogTimeout == -1, m.LumoDialogTimeout, l.LumoDialogTimeout);
    takeIf(p.LumoErrorTimeout == -1, m.LumoErrorTimeout, l.LumoErrorTimeout);
    takeIf(p.LumoWarningTimeout == -1, m.LumoWarningTimeout, l.LumoWarningTimeout);
    takeIf(p.UpdateAlgorithm == -1, m.UpdateAlgorithm, l.UpdateAlgorithm);
    takeIf(p.ImageQuality == -1, m.ImageQuality, l.ImageQuality);

    takeIf(p.WarningColorUnset != 0, m.WarningColor, l.WarningColor);
    // Depends on the override flag alone: a policy Keys value of -1 opens Keys above but not these
    // three fields.
    if (p.KeysOverride != 0) {
        m.HotkeySequence = l.HotkeySequence;
        m.SendAltEnd = l.SendAltEnd;
        m.SendFirstKeyInHotkey = l.SendFirstKeyInHotkey;
    }
    takeIf(p.SoundStereo == -1, m.SoundStereo, l.SoundStereo);
    takeIf(p.SoundQuality == -1, m.SoundQuality, l.SoundQuality);

    // Taken without a condition once this point is reached. The user's BBPin replaces the 1 set
    // earlier, which lasts only when the function returned early.
    m.CommandFlags = l.CommandFlags;
    m.PinConnBar = l.PinConnBar;
    m.BBPin = l.BBPin;
    m.NetworkAuthentication = l.NetworkAuthentication;
}
