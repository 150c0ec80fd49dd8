#pragma once

// The record that carries one connection policy: how a remote session is opened
// and shown, with per-value override flags that say whether the user's own value
// may replace the policy's (see MergeSessionSettings). Used as the user's
// settings inside the configuration, as a delivered policy, as the merged record
// of one connection and as each launcher's copy. A plain value: copies are
// independent. In the int32 fields marked "not given", -1 leaves the value to
// another record or to the user interface. Not thread-safe; owners serialise.

#include <cstdint>
#include <string>

namespace ostrel_dovra_clientlib {

class CxSessionSettings
{
public:
    // Every field starts at its Reset() default.
    CxSessionSettings();

    // Sets every field to the policy default, except the window offset, which
    // only a delivered assignment sets (a new record has 0, 0).
    void Reset();

    int32_t OffsetY = 0;
    int32_t OffsetX = 0;
    int32_t Override;
    int32_t Compression;
    int32_t Wallpaper;
    int32_t ConnBar;
    int32_t FullDrag;
    int32_t Themes;
    int32_t Animation;
    int32_t Caching;
    int32_t AutoReconnect;
    int32_t Mute;
    int32_t SoundQuality;
    int32_t SoundStereo;
    int32_t Keys;
    int32_t FullScreen;
    int32_t Width;
    int32_t Height;
    int16_t ColorDepth;
    int32_t Stretch;
    int32_t MapDrives;
    int32_t MapPorts;
    int32_t MapSmartcards;
    int32_t MapPrinters;
    std::string ExecApp;
    std::string ExecDir;
    int32_t Protocol;
    int32_t LumoErrorTimeout;
    int32_t LumoWarningTimeout;
    int32_t LumoDialogTimeout;
    int32_t TimersGroupOverride;
    int32_t UpdateAlgorithm;
    int32_t SendAltEnd;
    int32_t SendFirstKeyInHotkey;
    std::string HotkeySequence;
    int32_t ImageQuality;
    bool ImageQualityMutable;
    int32_t WarningColor;
    int32_t MapSmartcardsOverride;
    int32_t MapPrintersOverride;
    int32_t MapDrivesOverride;
    int32_t DriveListOverride;
    int32_t MapPortsOverride;
    int32_t ColorDepthOverride;
    int32_t CompressionOverride;
    int32_t WallpaperOverride;
    int32_t ConnBarOverride;
    int32_t FullDragOverride;
    int32_t ThemesOverride;
    int32_t AnimationOverride;
    int32_t CachingOverride;
    int32_t AutoReconnectOverride;
    int32_t SoundOverride;
    int32_t KeysOverride;
    int32_t ExecOverride;
    int32_t ProtocolOverride;
    int32_t WarningColorUnset;
    int32_t BBMinimize;
    int32_t BBPin;
    int32_t BBRestore;
    int32_t PinConnBar;
    int32_t CacheSize;
    std::string CacheLocation;
    int32_t ConnectToConsole;
    int32_t DisableFileAccess;
    int32_t MaxReconnects;
    std::string CommandFlags;
    std::string MapDrivesList;
    std::string DriveFilter;
    int32_t Span;
    int32_t SpanOverride;
    int32_t ClearType;
    int32_t ClearTypeOverride;
    int32_t ComposedUI;
    int32_t ComposedUIOverride;
    int32_t Autosize;
    int32_t AutosizeOverride;
    int32_t MapClipboard;
    int32_t MapClipboardOverride;
    int32_t NetworkAuthentication;
    int32_t NetworkAuthenticationOverride;
    int32_t MapUSB;
    int32_t MapUSBOverride;
    int32_t SSP;
    int32_t SSPOverride;
    int32_t BordersEnabled;
    int32_t BordersEnabledOverride;
    int32_t MatchClientDisplays;
    int32_t MatchClientDisplaysOverride;
    int32_t WindowSnapEnabled;
    int32_t WindowSnapEnabledOverride;
    int32_t AudioFollowsFocus;
    int32_t AudioFollowsFocusOverride;
    int32_t MicrophoneEnabled;
    int32_t MicrophoneEnabledOverride;
    int32_t KeyRepeatEnabled;
    int32_t KeyRepeatEnabledOverride;
};

} // namespace ostrel_dovra_clientlib
