#pragma once

// The keys of the receiver's named settings, as the catalogue declares them.
// Full names are UserProperties::PropBaseName ("Tralvic.") followed by the key:
// UserProperties::fullName(Receiver::Keys::LogLevel) is "Tralvic.Log.Level".
// Per-session keys are templates: UserProperties::buildPerSessionPropertyName
// replaces the "#" with the session number and adds the prefix.
namespace Receiver {
namespace Keys {

// General settings.
inline constexpr char IsDisconnectWarningEnabled[] = "IsDisconnectWarningEnabled";
inline constexpr char IsMenubarEnabled[] = "IsMenubarEnabled";
inline constexpr char IsAutoMenubarEnabled[] = "IsAutoMenubarEnabled";
inline constexpr char IsBordersEnabled[] = "IsBordersEnabled";
inline constexpr char IsSnapEnabled[] = "IsSnapEnabled";
inline constexpr char Directory[] = "Directory";
inline constexpr char RecentSenders[] = "RecentSenders";
inline constexpr char RecentWindowPositions[] = "RecentWindowPositions";
inline constexpr char ConnectionWarningColor[] = "ConnectionWarningColor";
inline constexpr char MaxImageUpdateRequests[] = "MaxImageUpdateRequests";
inline constexpr char ParentProcessId[] = "ParentProcessId";
inline constexpr char IsMouseSyncEnabled[] = "IsMouseSyncEnabled";
inline constexpr char MaxSenderListSize[] = "MaxSenderListSize";
inline constexpr char IsAlwaysPromptCredentialsEnabled[] = "IsAlwaysPromptCredentialsEnabled";
inline constexpr char IsGlobalImageUpdateMutable[] = "IsGlobalImageUpdateMutable";
inline constexpr char IsGlobalImageUpdateEnabled[] = "IsGlobalImageUpdateEnabled";
inline constexpr char IsMatchReceiverResolutionEnabled[] = "IsMatchReceiverResolutionEnabled";
inline constexpr char IsMatchReceiverPhysicalDisplaysEnabled[] =
    "IsMatchReceiverPhysicalDisplaysEnabled";

// Browser, experience mode and image codec.
inline constexpr char BrowserIsMutable[] = "Browser.IsMutable";
inline constexpr char BrowserName[] = "Browser.Name";
inline constexpr char ExperienceIsMutable[] = "Experience.IsMutable";
inline constexpr char ExperienceMode[] = "Experience.Mode";
inline constexpr char ExperienceMinImageQuality[] = "Experience.MinImageQuality";
inline constexpr char ExperienceMinUpdateRate[] = "Experience.MinUpdateRate";
inline constexpr char ImageCodecIsMutable[] = "ImageCodec.IsMutable";
inline constexpr char ImageCodecQuality[] = "ImageCodec.Quality";
inline constexpr char ImageCodecIsBoostEnabled[] = "ImageCodec.IsBoostEnabled";

// Audio, microphone, USB.
inline constexpr char AudioIsMutable[] = "Audio.IsMutable";
inline constexpr char AudioIsEnabled[] = "Audio.IsEnabled";
inline constexpr char AudioIsInStereo[] = "Audio.IsInStereo";
inline constexpr char AudioIsFollowsFocusEnabled[] = "Audio.IsFollowsFocusEnabled";
inline constexpr char AudioQuality[] = "Audio.Quality";
inline constexpr char MicIsMutable[] = "Mic.IsMutable";
inline constexpr char MicIsEnabled[] = "Mic.IsEnabled";
inline constexpr char UsbIsMutable[] = "Usb.IsMutable";
inline constexpr char UsbIsEnabled[] = "Usb.IsEnabled";
inline constexpr char UsbActiveSession[] = "Usb.ActiveSession";
inline constexpr char IsInputMethodForPasswordFieldEnabled[] =
    "IsInputMethodForPasswordFieldEnabled";

// Network (time-outs in milliseconds) and the Ice router.
inline constexpr char NetworkTimeoutIsMutable[] = "Network.Timeout.IsMutable";
inline constexpr char NetworkTimeoutIsGuiEnabled[] = "Network.Timeout.IsGuiEnabled";
inline constexpr char NetworkTimeoutError[] = "Network.Timeout.Error";
inline constexpr char NetworkTimeoutWarning[] = "Network.Timeout.Warning";
inline constexpr char NetworkTimeoutDialog[] = "Network.Timeout.Dialog";
inline constexpr char NetworkRouterIsEnabled[] = "Network.Router.IsEnabled";
inline constexpr char NetworkRouterName[] = "Network.Router.Name";

// Hot keys.
inline constexpr char HotkeysIsMutable[] = "Hotkeys.IsMutable";
inline constexpr char HotkeysIsSetupModeEnabled[] = "Hotkeys.IsSetupModeEnabled";
inline constexpr char HotkeysIsGameModeEnabled[] = "Hotkeys.IsGameModeEnabled";
inline constexpr char HotkeysSetupModeSequence[] = "Hotkeys.SetupModeSequence";
inline constexpr char HotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabled[] =
    "Hotkeys.IsSendCtrlAltEndAsCtrlAltDeleteEnabled";
inline constexpr char HotkeysIsSendFirstKeyInSequenceEnabled[] =
    "Hotkeys.IsSendFirstKeyInSequenceEnabled";
inline constexpr char HotkeysIsKeyRepeatEnabled[] = "Hotkeys.IsKeyRepeatEnabled";
inline constexpr char HotkeysIsCtrlAltDeletePassThroughEnabled[] =
    "Hotkeys.IsCtrlAltDeletePassThroughEnabled";

// Clipboard, log, statistics, authenticator and plug-ins.
inline constexpr char ClipboardIsMutable[] = "Clipboard.IsMutable";
inline constexpr char ClipboardIsEnabled[] = "Clipboard.IsEnabled";
inline constexpr char ClipboardFilterString[] = "Clipboard.FilterString";
inline constexpr char LogIsMutable[] = "Log.IsMutable";
inline constexpr char LogIsFileLoggerEnabled[] = "Log.IsFileLoggerEnabled";
inline constexpr char LogLevel[] = "Log.Level";
inline constexpr char LogFilename[] = "Log.Filename";
inline constexpr char LogMaxFileSize[] = "Log.MaxFileSize";
inline constexpr char StatsIsMutable[] = "Stats.IsMutable";
inline constexpr char StatsIsColorizerEnabled[] = "Stats.IsColorizerEnabled";
inline constexpr char AuthenticatorId[] = "AuthenticatorId";
inline constexpr char PluginsIsEnabled[] = "Plugins.IsEnabled";
inline constexpr char PluginsDirectory[] = "Plugins.Directory";
inline constexpr char PluginsStartupTimeout[] = "Plugins.StartupTimeout";
// The enterprise directory's SSL files for its certificate variant: by default
// the installation's "cacert.pem", "c_rsa1024_pub.pem" and "c_rsa1024_priv.pem";
// a relative name lies in "certs" under the working directory, an absolute one
// anywhere; empty for none. With an authority the service must prove itself
// with a certificate it signed; with one the site names (not the installation's)
// also for the host it is reached at, and nothing falls back to anonymous
// Diffie-Hellman.
inline constexpr char EnterpriseDirectoryCertAuthFile[] = "EnterpriseDirectory.CertAuthFile";
inline constexpr char EnterpriseDirectoryCertFile[] = "EnterpriseDirectory.CertFile";
inline constexpr char EnterpriseDirectoryKeyFile[] = "EnterpriseDirectory.KeyFile";

// Per-session templates (created by the UI director and the session windows).
inline constexpr char SessionPreferredResolutionWidth[] =
    "Session.#.VirtualDisplay.PreferredResolutionWidth";
inline constexpr char SessionPreferredResolutionHeight[] =
    "Session.#.VirtualDisplay.PreferredResolutionHeight";
inline constexpr char SessionIsPreferredResolutionEnabled[] =
    "Session.#.VirtualDisplay.IsPreferredResolutionEnabled";
inline constexpr char SessionWindowCaption[] = "Session.#.RemoteDisplayWindow.Caption";
inline constexpr char SessionClipboardIsEnabled[] = "Session.#.Clipboard.IsEnabled";
inline constexpr char SessionIsConnectOnStartup[] = "Session.#.IsConnectOnStartup";
inline constexpr char SessionHostname[] = "Session.#.Hostname";
inline constexpr char SessionUsername[] = "Session.#.Username";
inline constexpr char SessionPassword[] = "Session.#.Password";
inline constexpr char SessionPasswordFormat[] = "Session.#.PasswordFormat";
inline constexpr char SessionWindowHighlightColor[] = "Session.#.RemoteDisplayWindow.HighlightColor";
inline constexpr char SessionWindowIsHighlightColorEnabled[] =
    "Session.#.RemoteDisplayWindow.IsHighlightColorEnabled";
inline constexpr char SessionWindowIsVisible[] = "Session.#.RemoteDisplayWindow.IsVisible";
inline constexpr char SessionWindowScrollBarIsEnabled[] =
    "Session.#.RemoteDisplayWindow.ScrollBar.IsEnabled";
inline constexpr char SessionWindowScrollX[] = "Session.#.RemoteDisplayWindow.ScrollX";
inline constexpr char SessionWindowScrollY[] = "Session.#.RemoteDisplayWindow.ScrollY";
inline constexpr char SessionWindowLensIsEnabled[] = "Session.#.RemoteDisplayWindow.Lens.IsEnabled";
inline constexpr char SessionWindowX[] = "Session.#.RemoteDisplayWindow.X";
inline constexpr char SessionWindowY[] = "Session.#.RemoteDisplayWindow.Y";

// The value of SessionWindowX and SessionWindowY that marks an unset position.
inline constexpr char UnsetWindowPosition[] = "-11335577";

} // namespace Keys

// The experience modes (values of Keys::ExperienceMode).
inline constexpr char fixedImageQualityStr[] = "FixedImageQuality";
inline constexpr char adjustUpdateRateStr[] = "AdjustImageQuality";
inline constexpr char adjustBandwidthStr[] = "AdjustBandwidth";

} // namespace Receiver
