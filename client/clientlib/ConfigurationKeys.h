/*
 * Ties the names found in configuration files to constants shared by the code that reads and the
 * code that writes them. A name of the main table is reached by number: a ConfigKey value goes to
 * KeyName, which returns the string at that position of ConfigurationKeyNames. The enum and the
 * array are therefore one structure in two places, and their order has to agree. Names in
 * PolicyKey are plain strings passed straight to the reader or writer, while a policy section also
 * uses some names from the main table.
 */
#pragma once

// The key-name table of the client's configuration files: entry 0 is the main
// section "morvdc", the others are key names. The main-section reader, the
// policy reader and the file writer take every name from here.

enum ConfigKey
{
    // A section name among key names: ReadInt and ReadString pass it as the section to search, and
    // SaveAs writes it between brackets.
    KeyMainSection = 0,
    KeyDefaultPolicy = 1,
    // The value of this key is the name of another section, whose lines are the entries. SaveAs
    // writes the value "Policies" and later a [Policies] section; ReadList follows the same two
    // steps back. KeyGateways and KeyResolutions work alike.
    KeyPolicies = 2,
    KeyGateways = 3,
    KeyResolutions = 4,
    KeyFailover = 5,
    KeyAutodial = 6,
    KeyDefaultDomain = 7,
    KeyEnableDomain = 8,
    KeyAuthenticateBeforeAllocation = 9,
    KeyBarEnableContextMenu = 10,
    KeyEnableSaveAs = 11,
    KeyEnablePassword = 12,
    KeyButtonOrder = 13,
    KeyDefaultInsecurePassword = 14,
    KeyDefaultUsername = 15,
    KeyClientLocation = 16,
    KeyDebug = 17,
    KeyDebugLogFile = 18,
    KeyDebugLogFileMaxSize = 19,
    KeyHLock = 20,
    KeyUILanguage = 21,
    KeySendTimeout = 22,
    KeyReceiveTimeout = 23,
    KeyConnectTimeout = 24,
    KeyEnablePublicRoles = 25,
    KeyUiMode = 26,
    KeySmartcardAlways = 27,
    KeySmartcardUidType = 28,
    KeySmartcardUidOid = 29,
    KeySmartcardRequiresClick = 30,
    KeySmartcardCSP = 31,
    KeySmartcardAutoDisconnect = 32,
    KeyEnableOptionsButton = 33,
    KeyEnableServer = 34,
    KeyBanner = 35,
    KeyTitlebarText = 36,
    KeyShowVersion = 37,
    KeyResetAfterSession = 38,
    KeyKioskMode = 39,
    KeyDetectDefaultUsername = 40,
    KeyMatchClientDisplays = 41,
    KeyMapDrivesList = 42,
    KeyDisplayShutdown = 43,
    KeyDisplayRestart = 44,
    KeyDisplayLogoff = 45,
    KeyDefaultSessionAction = 46,
    KeySpan = 47,
    KeyClearType = 48,
    KeyComposedUI = 49,
    KeyAutosize = 50,
    KeyMapClipboard = 51,
    KeyNetworkAuthentication = 52,
    KeyMapUSB = 53,
    KeySSP = 54,
    // Also names a section of entries, which ReadFile loads through ReadList.
    KeyAssetGroup = 55,
    KeyDefaultMonitorLayoutID = 56,
    KeyBordersEnabled = 57,
    KeyWindowSnapEnabled = 58,
    KeyAudioFollowsFocus = 59,
    KeyMicrophoneEnabled = 60,
    KeyKeyRepeatEnabled = 61,
    KeyAuthenticateByUsernameOnly = 62,
    KeyBarEnable = 63,
    KeyBarAutoHideTimeout = 64,
    KeyEnableConnectionStatusDialogNewConnection = 65,
    KeyBarFollowMouse = 66,
    KeyBarLocation = 67,
    KeyBarShowDelay = 68,
    KeyBarShowTimingFactor = 69,
    KeyBarHideTimingFactor = 70,
    KeyBarEnableAddNew = 71,
    KeyBarEnableCloseAll = 72,
    KeyBarEnableReconnectAll = 73,
    KeyBarEnableConnectivityInstance = 74,
    KeyBarEnableDisconnectInstance = 75,
    KeyBarEnableReconnectInstance = 76,
    KeyBarShowOnDisconnect = 77,
    KeyBarShowDisconnect = 78,
    KeyBarShowLogoff = 79,
    KeyBarShowReboot = 80,
    KeyBarShowHardReboot = 81,
    KeyBarEnableSave = 82,
    KeyBarEnableIdentify = 83,
    KeyDisclaimerDisplayTimeout = 84,
    // Ours: a PEM file of the certificate authorities that the allocation
    // server's certificate may chain to, besides the system's.
    KeyCertificateAuthorityFile = 85,
    // One past the highest index, 85, and also the size of the name array. A new key takes 86 and
    // moves this to 87, with its string added at the same position of the array.
    ConfigKeyCount = 86
};

extern const char* const ConfigurationKeyNames[ConfigKeyCount];

// Plain array access without a range check, so the argument must be below ConfigKeyCount; passing
// ConfigKeyCount itself would read past the end.
inline const char* KeyName(ConfigKey key)
{
    return ConfigurationKeyNames[key];
}

// Keys of a policy section that are not in the main key table (the others are
// KeyMapDrivesList, KeySpan, KeyClearType, ... above).
namespace PolicyKey {
// SaveAs writes this as "Override=1" directly under the policy's header, ahead of the lines from
// writePolicy.
constexpr const char* Override = "Override";
constexpr const char* Compression = "Compression";
constexpr const char* Wallpaper = "Wallpaper";
constexpr const char* ConnBar = "ConnBar";
constexpr const char* FullDrag = "FullDrag";
constexpr const char* Themes = "Themes";
constexpr const char* Animation = "Animation";
constexpr const char* Caching = "Caching";
constexpr const char* AutoReconnect = "AutoReconnect";
constexpr const char* Sound = "Sound";
constexpr const char* Mute = "Mute";
constexpr const char* SoundQuality = "SoundQuality";
constexpr const char* SoundStereo = "SoundStereo";
// This timeout and the next two are in milliseconds-sized numbers that writePolicy leaves out at
// their usual values: 15000 here, 30000 for errors, 2000 for warnings.
constexpr const char* LumoDialogTimeout = "LumoDialogTimeout";
constexpr const char* LumoErrorTimeout = "LumoErrorTimeout";
constexpr const char* LumoWarningTimeout = "LumoWarningTimeout";
constexpr const char* TimersGroupOverride = "TimersGroupOverride";
constexpr const char* Keys = "Keys";
constexpr const char* MapDrives = "MapDrives";
constexpr const char* MapPorts = "MapPorts";
constexpr const char* MapPrinters = "MapPrinters";
constexpr const char* MapSmartcards = "MapSmartcards";
constexpr const char* ColorDepth = "ColorDepth";
constexpr const char* ImageQuality = "ImageQuality";
constexpr const char* FullScreen = "FullScreen";
constexpr const char* Height = "Height";
constexpr const char* Width = "Width";
constexpr const char* Stretch = "Stretch";
constexpr const char* BBMinimize = "BBMinimize";
constexpr const char* BBPin = "BBPin";
constexpr const char* BBRestore = "BBRestore";
constexpr const char* PinConnBar = "PinConnBar";
constexpr const char* CacheSize = "CacheSize";
constexpr const char* ConnectToConsole = "ConnectToConsole";
constexpr const char* DisableFileAccess = "DisableFileAccess";
constexpr const char* MaxReconnects = "MaxReconnects";
constexpr const char* ExecApp = "ExecApp";
constexpr const char* ExecDir = "ExecDir";
constexpr const char* CacheLocation = "CacheLocation";
constexpr const char* ExecOverride = "ExecOverride";
constexpr const char* Protocol = "Protocol";
// Written by writePolicy only when the setting is not empty.
constexpr const char* CommandFlags = "CommandFlags";
} // namespace PolicyKey
