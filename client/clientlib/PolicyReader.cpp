// Reading a named policy section into the configuration's session settings.

#include "CxConfiguration.h"

#include "ConfigurationKeys.h"
#include "ProfileReader.h"
#include "StringUtils.h"

namespace ostrel_dovra_clientlib {

namespace {

// The marker as the policy file spells it, and below it the short form kept in MapDrivesList.
const char* const DrivesDynamicInFile = "DrivesDynamic:;";
const char* const DrivesDynamic = "%:;";

// Any non-zero number, such as 2, becomes 1.
int toSwitch(int value)
{
    return value != 0 ? 1 : 0;
}

// value when it is one of the allowed ones, else fallback.
int oneOf(int value, int highest, int fallback)
{
    // Both ends count: with highest at 1, 0 and 1 pass, while -1 and 2 give the fallback.
    return value >= 0 && value <= highest ? value : fallback;
}

} // namespace

// Compares whole headers, brackets included: the trimmed name in "[" and "]" against the trimmed
// section names listed from the current file. Outer spaces in the given name therefore do not
// matter.
bool CxConfiguration::PolicySectionExists(std::string name)
{
    const std::string header = "[" + TrimmedString(name) + "]";
    for (const std::string& listed : GetProfileSectionNames(m_CurrentFile))
        if (CompareNoCase(TrimmedString(listed), header) == 0)
            return true;
    return false;
}

// Lays one policy section over m_SessionSettings. Apart from Sound and MapDrivesList, each read
// hands the field's present value to the profile reader as the default, so that a key the section
// lacks keeps what the record already held; nothing is reset first. A missing section changes
// nothing at all. Many override flags are not read from keys of their own but copied from the
// policy's single Override switch, which is why Override is read before them.
void CxConfiguration::ReadPolicy(const std::string& policyName)
{
    // The name is trimmed once, for the existence test and the key reads alike.
    const std::string name = TrimmedString(policyName);
    if (!PolicySectionExists(name))
        return;
    CxSessionSettings& s = m_SessionSettings;
    auto readInt = [&](const char* key, int current) {
        return GetProfileInt(name, key, current, m_CurrentFile);
    };
    auto readText = [&](const char* key, const std::string& current) {
        return TrimmedString(GetProfileString(name, key, current, m_CurrentFile));
    };
    auto readSwitch = [&](const char* key, int32_t& field) { field = toSwitch(readInt(key, field)); };

    s.Override = toSwitch(readInt(PolicyKey::Override, s.Override));
    const int over = s.Override;
    // The flag is set even when the section lacks the key, since it carries the policy's Override
    // and not the presence of a value.
    auto switchWithFlag = [&](const char* key, int32_t& field, int32_t& flag) {
        readSwitch(key, field);
        flag = over;
    };
    // An integer kept when it is 0..highest, else replaced by fallback; its flag follows Override.
    auto rangeWithFlag = [&](ConfigKey key, int32_t& field, int highest, int fallback, int32_t& flag) {
        field = oneOf(readInt(KeyName(key), field), highest, fallback);
        flag = over;
    };
    // For values that are stored as read, with no range applied.
    auto plainWithFlag = [&](ConfigKey key, int32_t& field, int32_t& flag) {
        field = readInt(KeyName(key), field);
        flag = over;
    };
    switchWithFlag(PolicyKey::Compression, s.Compression, s.CompressionOverride);
    switchWithFlag(PolicyKey::Wallpaper, s.Wallpaper, s.WallpaperOverride);
    switchWithFlag(PolicyKey::ConnBar, s.ConnBar, s.ConnBarOverride);
    switchWithFlag(PolicyKey::FullDrag, s.FullDrag, s.FullDragOverride);
    switchWithFlag(PolicyKey::Themes, s.Themes, s.ThemesOverride);
    switchWithFlag(PolicyKey::Animation, s.Animation, s.AnimationOverride);
    switchWithFlag(PolicyKey::Caching, s.Caching, s.CachingOverride);
    switchWithFlag(PolicyKey::AutoReconnect, s.AutoReconnect, s.AutoReconnectOverride);

    // The default -1 stands for an absent Sound key. Another Sound value is stored in Mute as it
    // is and wins over the Mute key, so Sound=1 with Mute=0 gives Mute 1.
    const int sound = readInt(PolicyKey::Sound, -1);
    s.Mute = sound == -1 ? readInt(PolicyKey::Mute, s.Mute) : sound;
    s.SoundQuality = readInt(PolicyKey::SoundQuality, s.SoundQuality);
    // Qualities run from 1 to 3, so 0 or 4 becomes 2.
    if (s.SoundQuality < 1 || s.SoundQuality > 3)
        s.SoundQuality = 2;
    s.SoundStereo = readInt(PolicyKey::SoundStereo, s.SoundStereo);
    s.SoundOverride = over;
    s.LumoDialogTimeout = readInt(PolicyKey::LumoDialogTimeout, s.LumoDialogTimeout);
    s.LumoErrorTimeout = readInt(PolicyKey::LumoErrorTimeout, s.LumoErrorTimeout);
    s.LumoWarningTimeout = readInt(PolicyKey::LumoWarningTimeout, s.LumoWarningTimeout);
    s.TimersGroupOverride = readInt(PolicyKey::TimersGroupOverride, s.TimersGroupOverride);
    s.Keys = readInt(PolicyKey::Keys, s.Keys);
    s.KeysOverride = over;

    readSwitch(PolicyKey::MapDrives, s.MapDrives);
    // The default is empty here, so a section without a list clears the earlier one instead of
    // keeping it.
    s.MapDrivesList = readText(KeyName(KeyMapDrivesList), std::string());
    // Only the first marker is replaced: "C:;DrivesDynamic:;" becomes "C:;%:;".
    const size_t dynamic = s.MapDrivesList.find(DrivesDynamicInFile);
    if (dynamic != std::string::npos)
        s.MapDrivesList.replace(dynamic, std::char_traits<char>::length(DrivesDynamicInFile), DrivesDynamic);
    s.MapDrivesOverride = over;
    s.DriveListOverride = over;
    switchWithFlag(PolicyKey::MapPorts, s.MapPorts, s.MapPortsOverride);
    switchWithFlag(PolicyKey::MapPrinters, s.MapPrinters, s.MapPrintersOverride);
    switchWithFlag(PolicyKey::MapSmartcards, s.MapSmartcards, s.MapSmartcardsOverride);
    // The mask keeps the low 16 bits so that the value fits the field: 24 stays 24, and 65560 also
    // gives 24.
    s.ColorDepth = static_cast<int16_t>(readInt(PolicyKey::ColorDepth, s.ColorDepth) & 0xFFFF);
    s.ColorDepthOverride = over;
    s.ImageQuality = readInt(PolicyKey::ImageQuality, s.ImageQuality);
    // Only -1 is replaced by the default; other numbers stay as read.
    if (s.ImageQuality == -1)
        s.ImageQuality = 65;
    readSwitch(PolicyKey::FullScreen, s.FullScreen);
    s.Height = readInt(PolicyKey::Height, s.Height);
    s.Width = readInt(PolicyKey::Width, s.Width);
    readSwitch(PolicyKey::Stretch, s.Stretch);
    readSwitch(PolicyKey::BBMinimize, s.BBMinimize);
    readSwitch(PolicyKey::BBPin, s.BBPin);
    readSwitch(PolicyKey::BBRestore, s.BBRestore);
    readSwitch(PolicyKey::PinConnBar, s.PinConnBar);
    readSwitch(PolicyKey::CacheSize, s.CacheSize);
    readSwitch(PolicyKey::ConnectToConsole, s.ConnectToConsole);
    readSwitch(PolicyKey::DisableFileAccess, s.DisableFileAccess);
    readSwitch(PolicyKey::MaxReconnects, s.MaxReconnects);
    s.ExecApp = readText(PolicyKey::ExecApp, s.ExecApp);
    s.ExecDir = readText(PolicyKey::ExecDir, s.ExecDir);
    s.CacheLocation = readText(PolicyKey::CacheLocation, s.CacheLocation);
    // This flag has a key of its own and does not follow Override.
    s.ExecOverride = readInt(PolicyKey::ExecOverride, s.ExecOverride);
    s.Protocol = readInt(PolicyKey::Protocol, s.Protocol);
    s.CommandFlags = readText(PolicyKey::CommandFlags, s.CommandFlags);

    rangeWithFlag(KeySpan, s.Span, 1, 0, s.SpanOverride);
    // The fallback serves only values out of range: a record holding 0 stays 0 when the key is
    // absent, while a file value of 2 becomes 1.
    rangeWithFlag(KeyClearType, s.ClearType, 1, 1, s.ClearTypeOverride);
    rangeWithFlag(KeyAutosize, s.Autosize, 1, 0, s.AutosizeOverride);
    rangeWithFlag(KeyComposedUI, s.ComposedUI, 1, 1, s.ComposedUIOverride);
    rangeWithFlag(KeyMapClipboard, s.MapClipboard, 1, 1, s.MapClipboardOverride);
    s.SSP = readInt(KeyName(KeySSP), s.SSP);
    // 0, 1 and 2 are kept; 3 or a negative number gives 0.
    s.NetworkAuthentication = oneOf(readInt(KeyName(KeyNetworkAuthentication), s.NetworkAuthentication), 2, 0);
    // Set to 1 whatever the policy's Override says, unlike the flags set just before and after it.
    s.NetworkAuthenticationOverride = 1;
    rangeWithFlag(KeyMapUSB, s.MapUSB, 1, 0, s.MapUSBOverride);
    plainWithFlag(KeyBordersEnabled, s.BordersEnabled, s.BordersEnabledOverride);
    plainWithFlag(KeyMatchClientDisplays, s.MatchClientDisplays, s.MatchClientDisplaysOverride);
    plainWithFlag(KeyWindowSnapEnabled, s.WindowSnapEnabled, s.WindowSnapEnabledOverride);
    plainWithFlag(KeyAudioFollowsFocus, s.AudioFollowsFocus, s.AudioFollowsFocusOverride);
    plainWithFlag(KeyMicrophoneEnabled, s.MicrophoneEnabled, s.MicrophoneEnabledOverride);
    plainWithFlag(KeyKeyRepeatEnabled, s.KeyRepeatEnabled, s.KeyRepeatEnabledOverride);
}

} // namespace ostrel_dovra_clientlib
