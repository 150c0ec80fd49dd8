// Writing a complete configuration file (the Save tab's "Saved settings").

#include "CxConfiguration.h"

#include "ConfigurationKeys.h"
#include "StringUtils.h"

#include <fstream>

namespace ostrel_dovra_clientlib {

namespace {

// One "key=value" line per call; the When conditions stay with the caller.
class LineWriter
{
public:
    // Keeps a reference to the caller's stream and does not own it, so the stream must outlive the
    // writer. In SaveAs both are locals and the stream is declared first.
    explicit LineWriter(std::ofstream& out) : m_out(out) {}
    void line(const std::string& text) { m_out << text << '\n'; }
    void text(const char* key, const std::string& value) { line(std::string(key) + "=" + value); }
    void number(const char* key, long value) { text(key, std::to_string(value)); }
    // Leaves the key out when the value equals usual. A reader then keeps the value it already
    // had, so usual must match the default set by Clear or CxConnectionBarSettings. With usual 3,
    // a value of 3 writes nothing and 10 writes "key=10".
    void numberUnless(const char* key, long value, long usual)
    {
        if (value != usual)
            number(key, value);
    }
    // For keys where an absent line and an empty value mean the same to the reader, whose default
    // is an empty string.
    void textIfSet(const char* key, const std::string& value)
    {
        if (!value.empty())
            text(key, value);
    }

private:
    std::ofstream& m_out;
};

// Writes the body of one policy section; the caller has already written the header, because these
// lines belong to whichever section was opened last.
void writePolicy(LineWriter& w, const CxSessionSettings& s)
{
    // Works on a copy, since the caller's settings must stay as they are.
    std::string drives = s.MapDrivesList;
    const size_t dynamic = drives.find("%:;");
    // Replaces the first "%:;" by its long form: "C:;%:;" becomes "C:;DrivesDynamic:;". The test
    // is needed because replace throws when given npos as the position.
    if (dynamic != std::string::npos)
        drives.replace(dynamic, 3, "DrivesDynamic:;");

    w.number(PolicyKey::Compression, s.Compression);
    w.number(PolicyKey::ImageQuality, s.ImageQuality);
    w.number(PolicyKey::Wallpaper, s.Wallpaper);
    w.number(PolicyKey::ConnBar, s.ConnBar);
    w.number(PolicyKey::FullDrag, s.FullDrag);
    w.number(PolicyKey::Themes, s.Themes);
    w.number(PolicyKey::Animation, s.Animation);
    w.number(PolicyKey::Caching, s.Caching);
    w.number(PolicyKey::AutoReconnect, s.AutoReconnect);
    w.number(PolicyKey::Mute, s.Mute);
    w.number(PolicyKey::SoundQuality, s.SoundQuality);
    w.number(PolicyKey::SoundStereo, s.SoundStereo);
    w.number(PolicyKey::Keys, s.Keys);
    w.number(PolicyKey::FullScreen, s.FullScreen);
    w.number(PolicyKey::Width, s.Width);
    w.number(PolicyKey::Height, s.Height);
    w.number(PolicyKey::ColorDepth, s.ColorDepth);
    w.number(PolicyKey::MapDrives, s.MapDrives);
    w.text(KeyName(KeyMapDrivesList), drives);
    w.number(PolicyKey::MapSmartcards, s.MapSmartcards);
    w.number(PolicyKey::MapPrinters, s.MapPrinters);
    w.number(PolicyKey::MapPorts, s.MapPorts);
    w.number(PolicyKey::Protocol, s.Protocol);
    w.number(KeyName(KeySpan), s.Span);
    w.number(KeyName(KeyClearType), s.ClearType);
    w.number(KeyName(KeyAutosize), s.Autosize);
    w.number(KeyName(KeyComposedUI), s.ComposedUI);
    w.number(KeyName(KeyMapClipboard), s.MapClipboard);
    w.number(KeyName(KeyNetworkAuthentication), s.NetworkAuthentication);
    w.number(KeyName(KeySSP), s.SSP);
    w.number(KeyName(KeyMapUSB), s.MapUSB);
    w.number(KeyName(KeyBordersEnabled), s.BordersEnabled);
    w.number(KeyName(KeyMatchClientDisplays), s.MatchClientDisplays);
    w.number(KeyName(KeyWindowSnapEnabled), s.WindowSnapEnabled);
    w.number(KeyName(KeyAudioFollowsFocus), s.AudioFollowsFocus);
    w.number(KeyName(KeyMicrophoneEnabled), s.MicrophoneEnabled);
    w.number(KeyName(KeyKeyRepeatEnabled), s.KeyRepeatEnabled);
    w.textIfSet(PolicyKey::CommandFlags, s.CommandFlags);
    // These three appear in the file only when changed from the usual number, so an error timeout
    // of 30000 gives no line.
    w.numberUnless(PolicyKey::LumoErrorTimeout, s.LumoErrorTimeout, 30000);
    w.numberUnless(PolicyKey::LumoWarningTimeout, s.LumoWarningTimeout, 2000);
    w.numberUnless(PolicyKey::LumoDialogTimeout, s.LumoDialogTimeout, 15000);
}

} // namespace

// Builds the file in one pass, from top to bottom: the main section first, then the sections that
// its list keys and its default policy point to. Main values come from this object, while the
// policy values and the resolution steps come from the arguments. DefaultInsecurePassword is not
// among the lines written.
int CxConfiguration::SaveAs(const char* path, const CxSessionSettings* settings,
                            const char* policyName, const std::string& gateway,
                            std::vector<std::string> resolutionSteps)
{
    // Checked before the file is opened, because opening truncates it: a call without settings
    // leaves an existing file untouched.
    if (!path || !settings)
        return 1;
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    if (!out)
        return 1;
    // A null name is turned into an empty one, as a std::string must not be built from a null
    // pointer.
    const std::string policy = policyName ? policyName : "";
    const CxConnectionBarSettings& bar = ConnectionBar;
    LineWriter w(out);
    // A switch that defaults to on is written only when off, one that defaults
    // to off only when on.
    auto offOnly = [&w](ConfigKey key, bool on) {
        // ReadBool takes only 1 as true, so 0 reads back as off. With no line the reader keeps its
        // default, which must therefore stay on for the keys passed here.
        if (!on)
            w.number(KeyName(key), 0);
    };
    auto onOnly = [&w](ConfigKey key, bool on) {
        // The reverse case: the default of these keys must stay off, or a switch that was off when
        // saved would read back as on.
        if (on)
            w.number(KeyName(key), 1);
    };

    w.line(std::string("[") + KeyName(KeyMainSection) + "]");
    // The values of the list keys are section names and must equal the headers written below:
    // "Gateways", "Policies" and, for KeyResolutions, "ResolutionSteps". Changing one side alone
    // makes ReadList look for a section that is not there.
    w.text(KeyName(KeyGateways), "Gateways");
    w.text(KeyName(KeyPolicies), "Policies");
    // The same string is used again for the entry under [Policies] and for the policy's own
    // header, which is how a reader gets from this key to the settings.
    w.text(KeyName(KeyDefaultPolicy), policy);
    w.text(KeyName(KeyDefaultDomain), DefaultDomain);
    w.numberUnless(KeyName(KeyEnableDomain), EnableDomain, 1);
    w.text(KeyName(KeyDefaultUsername), DefaultUsername);
    w.text(KeyName(KeyUILanguage), UILanguage);
    w.number(KeyName(KeyEnablePublicRoles), EnablePublicRoles);
    w.number(KeyName(KeyEnableOptionsButton), EnableOptionsButton);
    w.number(KeyName(KeyUiMode), UiMode);
    w.textIfSet(KeyName(KeyBanner), Banner);
    w.textIfSet(KeyName(KeyTitlebarText), TitlebarText);
    offOnly(KeyShowVersion, ShowVersion);
    onOnly(KeyResetAfterSession, ResetAfterSession);
    onOnly(KeyAuthenticateBeforeAllocation, AuthenticateBeforeAllocation);
    w.number(KeyName(KeySmartcardAlways), SmartcardAlways);
    w.number(KeyName(KeySmartcardUidType), SmartcardUidType);
    w.textIfSet(KeyName(KeySmartcardUidOid), SmartcardUidOid);
    w.number(KeyName(KeySmartcardRequiresClick), SmartcardRequiresClick);
    w.text(KeyName(KeySmartcardCSP), SmartcardCSP);
    w.number(KeyName(KeySmartcardAutoDisconnect), SmartcardAutoDisconnect);
    w.number(KeyName(KeyKioskMode), KioskMode);
    w.number(KeyName(KeyDetectDefaultUsername), DetectDefaultUsername);
    offOnly(KeyBarFollowMouse, bar.FollowMouse);
    offOnly(KeyBarEnableReconnectInstance, bar.EnableReconnectInstance);
    offOnly(KeyBarEnableConnectivityInstance, bar.EnableConnectivityInstance);
    offOnly(KeyBarEnableDisconnectInstance, bar.EnableDisconnectInstance);
    // The usual numbers in this group repeat the member initialisers of CxConnectionBarSettings; a
    // change there has to be made here as well.
    w.numberUnless(KeyName(KeyBarAutoHideTimeout), bar.AutoHideTimeout, 3);
    w.numberUnless(KeyName(KeyBarHideTimingFactor), bar.HideTimingFactor, 5);
    w.numberUnless(KeyName(KeyBarShowDelay), bar.ShowDelay, 500);
    w.numberUnless(KeyName(KeyBarShowTimingFactor), bar.ShowTimingFactor, 5);
    offOnly(KeyBarEnableAddNew, bar.EnableAddNew);
    offOnly(KeyBarEnableCloseAll, bar.EnableCloseAll);
    offOnly(KeyBarEnableReconnectAll, bar.EnableReconnectAll);
    w.numberUnless(KeyName(KeyBarLocation), bar.Location, 0);
    offOnly(KeyEnableConnectionStatusDialogNewConnection, bar.EnableConnectionStatusDialogNewConnection);
    offOnly(KeyBarEnable, bar.Enable);
    offOnly(KeyBarShowOnDisconnect, bar.ShowOnDisconnect);
    offOnly(KeyBarShowDisconnect, bar.ShowDisconnect);
    onOnly(KeyBarShowLogoff, bar.ShowLogoff);
    onOnly(KeyBarShowReboot, bar.ShowReboot);
    onOnly(KeyBarShowHardReboot, bar.ShowHardReboot);
    onOnly(KeyBarEnableSave, bar.EnableSave);
    offOnly(KeyBarEnableIdentify, bar.SessionWindowEnableIdentify);
    offOnly(KeyBarEnableContextMenu, bar.EnableContextMenu);
    w.numberUnless(KeyName(KeyDisclaimerDisplayTimeout), DisclaimerDisplayTimeout, 30);
    w.textIfSet(KeyName(KeyCertificateAuthorityFile), CertificateAuthorityFile);
    offOnly(KeyEnablePassword, EnablePassword);
    w.number(KeyName(KeyEnableServer), EnableServer);
    w.text(KeyName(KeyResolutions), "ResolutionSteps");
    w.line("");
    w.line("");

    w.line("[Gateways]");
    // Puts the given gateway first unless it already heads the list, ignoring case. With Gateways
    // {a, b}, gateway "A" writes a, b and gateway "c" writes c, a, b. The empty test comes before
    // front(), which must not be called on an empty vector.
    if (!gateway.empty() && (Gateways.empty() || CompareNoCase(Gateways.front(), gateway) != 0))
        w.line(gateway);
    for (const std::string& g : Gateways)
        w.line(g);
    w.line("");
    w.line("");
    w.line("[Policies]");
    w.line(policy);
    w.line("");
    w.line("");
    // Opens the policy's own section; the lines up to the next header are its settings.
    w.line("[" + policy + "]");
    w.line(std::string(PolicyKey::Override) + "=1");
    writePolicy(w, *settings);
    w.line("");
    w.line("[ResolutionSteps]");
    // Takes the steps handed in by the caller, not the Resolutions member.
    for (const std::string& step : resolutionSteps)
        w.line(step);
    return 0;
}

} // namespace ostrel_dovra_clientlib
