/*
 * Gives a session settings record its policy defaults. The constructor relies on Reset for nearly
 * all fields, as only the two window offsets have initialisers in the class, so a number added to
 * the class must be set in Reset too or it starts indeterminate. CxConfiguration::ReadPolicy later
 * writes the values of a policy section over whatever the record holds.
 */
#include "CxSessionSettings.h"

namespace ostrel_dovra_clientlib {

CxSessionSettings::CxSessionSettings()
{
    Reset();
}

void CxSessionSettings::Reset()
{
    Override = 1;
    Compression = 1;
    Wallpaper = 0;
    ConnBar = 0;
    FullDrag = 0;
    Themes = 1;
    Animation = 0;
    Caching = 0;
    AutoReconnect = 0;
    Mute = 0;
    // The middle of the range 1 to 3 that ReadPolicy accepts, and its replacement for other
    // numbers.
    SoundQuality = 2;
    SoundStereo = 1;
    Keys = 2;
    FullScreen = 1;
    Width = 800;
    Height = 600;
    ColorDepth = 24;
    Stretch = 0;
    MapDrives = 0;
    MapPorts = 0;
    MapSmartcards = 0;
    MapPrinters = 0;
    ExecApp.clear();
    ExecDir.clear();
    Protocol = 0;
    LumoErrorTimeout = 30000;
    LumoWarningTimeout = 2000;
    LumoDialogTimeout = 15000;
    TimersGroupOverride = 1;
    UpdateAlgorithm = -1;
    SendAltEnd = -1;
    SendFirstKeyInHotkey = -1;
    HotkeySequence.clear();
    // ReadPolicy puts the same 65 back when a policy gives -1.
    ImageQuality = 65;
    ImageQualityMutable = false;
    WarningColor = -1;
    // The flags of the mapped devices and the drive list start at 0, unlike the display flags
    // below, until ReadPolicy copies Override into them.
    MapSmartcardsOverride = 0;
    MapPrintersOverride = 0;
    MapDrivesOverride = 0;
    DriveListOverride = 0;
    MapPortsOverride = 0;
    ColorDepthOverride = 1;
    CompressionOverride = 1;
    WallpaperOverride = 1;
    ConnBarOverride = 1;
    FullDragOverride = 1;
    ThemesOverride = 1;
    AnimationOverride = 1;
    CachingOverride = 1;
    AutoReconnectOverride = 1;
    SoundOverride = 1;
    KeysOverride = 1;
    ExecOverride = 0;
    ProtocolOverride = 1;
    WarningColorUnset = 1;
    BBMinimize = 1;
    BBPin = 1;
    BBRestore = 1;
    PinConnBar = 1;
    CacheSize = -1;
    CacheLocation.clear();
    ConnectToConsole = -1;
    DisableFileAccess = 0;
    MaxReconnects = -1;
    CommandFlags.clear();
    MapDrivesList.clear();
    DriveFilter.clear();
    Span = 0;
    SpanOverride = 1;
    ClearType = 0;
    ClearTypeOverride = 1;
    ComposedUI = 1;
    ComposedUIOverride = 1;
    Autosize = 0;
    AutosizeOverride = 1;
    MapClipboard = 1;
    MapClipboardOverride = 1;
    NetworkAuthentication = 0;
    NetworkAuthenticationOverride = 1;
    MapUSB = 0;
    MapUSBOverride = 1;
    SSP = 0;
    SSPOverride = 1;
    BordersEnabled = 0;
    BordersEnabledOverride = 1;
    MatchClientDisplays = 0;
    MatchClientDisplaysOverride = 1;
    WindowSnapEnabled = 1;
    WindowSnapEnabledOverride = 1;
    AudioFollowsFocus = 0;
    AudioFollowsFocusOverride = 1;
    MicrophoneEnabled = 0;
    MicrophoneEnabledOverride = 1;
    KeyRepeatEnabled = 0;
    KeyRepeatEnabledOverride = 1;
}

} // namespace ostrel_dovra_clientlib
