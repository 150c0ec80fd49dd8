/*
 * Copies the parts of an allocation-service answer into the client's own records, and the local
 * time zone into a request. ReadAssignment brings most of it together: it asks IsUsableAssignment
 * whether the item can be connected, then has ConvertPolicy fill the session settings and
 * ReadProtocolList fill the protocols. ConvertPolicy overwrites only part of the settings when the
 * policy has gaps, so callers reset the settings first. ConvertTimeZone works the other way and
 * leaves the request pointing at strings the caller owns. The functions share no state; what they
 * need comes in as arguments.
 */
#include "AnswerReaders.h"

#include "AllocationH.h"
#include "CxCommunication.h"
#include "DebugLog.h"
#include "StringUtils.h"

#include <cwchar>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxCommunication;
using ostrel_dovra_clientlib::CxProtocolEntry;
using ostrel_dovra_clientlib::CxProtocolInfo;
using ostrel_dovra_clientlib::CxRoleEntry;
using ostrel_dovra_clientlib::CxSessionSettings;

namespace {

// Value and override flag travel as a pair: a missing element leaves both as they were, so
// whatever the settings held before, normally the values set by Reset, stays in force.
void takeStandard(const wsdovra___TStdElement* element, int32_t& value, int32_t& overrideFlag)
{
    if (!element)
        return;
    value = element->V;
    overrideFlag = element->O;
}

// A number given as text: its value (base 0), or -1 for an empty text; an
// absent text counts as empty.
int32_t numberText(const std::string* text)
{
    // The empty case is tested before the conversion, so a given "0" yields 0 and stays distinct
    // from a text that was left out, which yields -1.
    return !text || text->empty() ? -1 : static_cast<int32_t>(StringToInt(*text));
}

// Takes the settings read the same way in each generation. Elements the policy lacks leave their
// settings unchanged, so the result depends on what s held before the call.
void convertCommon(const wsdovra__Policy& p, CxSessionSettings& s)
{
    takeStandard(p.Compression, s.Compression, s.CompressionOverride);
    takeStandard(p.Wallpaper, s.Wallpaper, s.WallpaperOverride);
    takeStandard(p.ConnBar, s.ConnBar, s.ConnBarOverride);
    takeStandard(p.FullDrag, s.FullDrag, s.FullDragOverride);
    takeStandard(p.Themes, s.Themes, s.ThemesOverride);
    takeStandard(p.Animation, s.Animation, s.AnimationOverride);
    takeStandard(p.Caching, s.Caching, s.CachingOverride);
    takeStandard(p.AutoReconnect, s.AutoReconnect, s.AutoReconnectOverride);
    takeStandard(p.Keys, s.Keys, s.KeysOverride);
    // One element carries all four redirections with their flags, so they are taken together or
    // not at all. The clipboard is not among them; it has an element of its own further down.
    if (const wsdovra___TRedirElement* r = p.Redirect) {
        s.MapDrives = r->Drives;
        s.MapPorts = r->Ports;
        s.MapSmartcards = r->Smartcards;
        s.MapPrinters = r->Printers;
        s.MapDrivesOverride = r->DrivesO;
        s.MapPortsOverride = r->PortsO;
        s.MapSmartcardsOverride = r->SmartcardsO;
        s.MapPrintersOverride = r->PrintersO;
    }
    takeStandard(p.Span, s.Span, s.SpanOverride);
    takeStandard(p.Autosizing, s.Autosize, s.AutosizeOverride);
    takeStandard(p.RedirectClipboard, s.MapClipboard, s.MapClipboardOverride);
    takeStandard(p.FontSmoothing, s.ClearType, s.ClearTypeOverride);
}

// Takes the settings read for generations other than 1. Unlike the elements copied by
// takeStandard, the settings given as text are overwritten even when the policy lacks them: a
// missing one becomes -1, or an empty string for the hotkey sequence.
void convertLater(const wsdovra__Policy& p, CxSessionSettings& s)
{
    // Mute fills the same two fields that Sound fills for generation 1, so the rest of the client
    // needs no knowledge of which one the server sent.
    takeStandard(p.Mute, s.Mute, s.SoundOverride);
    s.SoundQuality = numberText(p.SoundQuality);
    s.SoundStereo = numberText(p.SoundStereo);
    s.ImageQuality = numberText(p.VideoQuality);
    // The quality counts as changeable exactly when the policy names none, which is also when
    // ImageQuality has just been set to -1.
    s.ImageQualityMutable = !p.VideoQuality || p.VideoQuality->empty();
    s.UpdateAlgorithm = numberText(p.UpdateAlgorithm);
    // Zero is a possible colour, so it cannot also mean "not given"; a separate flag tells them
    // apart. The text "0" gives WarningColor 0 with WarningColorUnset 0, a missing text gives 0
    // with 1.
    const bool colourGiven = p.WarningColor && !p.WarningColor->empty();
    s.WarningColor = colourGiven ? static_cast<int32_t>(StringToInt(*p.WarningColor)) : 0;
    s.WarningColorUnset = colourGiven ? 0 : 1;
    s.LumoDialogTimeout = numberText(p.DialogTimeout);
    s.LumoErrorTimeout = numberText(p.ErrorTimeout);
    s.LumoWarningTimeout = numberText(p.WarningTimeout);
    s.TimersGroupOverride = static_cast<int32_t>(p.TimersGroupOverride);
    s.HotkeySequence = p.HotkeySequence ? *p.HotkeySequence : std::string();
    s.SendAltEnd = numberText(p.SendAltEnd);
    s.SendFirstKeyInHotkey = numberText(p.SendFirstKeyInHotkey);
}

// At most 1023 bytes of a name of up to 32 wide characters, in the current
// locale; empty when it cannot be converted.
std::string narrowName(const wchar_t (&name)[32])
{
    // The array may use all 32 characters for the name with no terminator, so it is copied into 33
    // and closed there before wcstombs, which reads up to a terminator.
    wchar_t terminated[33];
    wmemcpy(terminated, name, 32);
    terminated[32] = L'\0';
    char buffer[1024];
    // The limit is one less than the buffer because wcstombs writes no terminator when it fills
    // the space it was given; the last byte stays free for the one set below.
    const size_t length = wcstombs(buffer, terminated, sizeof buffer - 1);
    // This must be tested before length is used as an index, since the failure value is the
    // largest size_t.
    if (length == static_cast<size_t>(-1))
        return std::string();
    buffer[length] = '\0';
    return buffer;
}

// Copies field by field with no calendar or zone conversion, so special values such as a month of
// 0 reach the server unchanged.
void copyDate(const SYSTEMTIME& from, wsdovra__SYSTEMTIME& to)
{
    to.Year = from.wYear;
    to.Month = from.wMonth;
    to.DayOfWeek = from.wDayOfWeek;
    to.Day = from.wDay;
    to.Hour = from.wHour;
    to.Minute = from.wMinute;
    to.Second = from.wSecond;
    to.Milliseconds = from.wMilliseconds;
}

} // namespace

namespace ostrel_dovra_clientlib {

// Without a policy the settings stay untouched. The generation only decides where the sound
// setting comes from and whether the later settings are read: 1 takes Sound alone, any other
// number goes through convertLater.
void CxCommunication::ConvertPolicy(const wsdovra__Policy* policy, CxSessionSettings& settings, unsigned generation)
{
    if (!policy)
        return;
    convertCommon(*policy, settings);
    if (generation == 1)
        takeStandard(policy->Sound, settings.Mute, settings.SoundOverride);
    else
        convertLater(*policy, settings);
    // The display values have no override flags and replace the settings outright when the element
    // is present.
    if (const wsdovra___TDisplayElement* d = policy->Display) {
        settings.FullScreen = d->FS;
        settings.Width = d->X;
        settings.Height = d->Y;
        // Only the low 16 bits of the depth are kept: 0x00010020 becomes 0x0020, that is 32.
        settings.ColorDepth = static_cast<int16_t>(d->Depth & 0xFFFF);
        settings.Stretch = d->Stretch;
    }
}

// The two name strings belong to the caller and must outlive the request, which keeps their
// addresses.
void CxCommunication::ConvertTimeZone(const TIME_ZONE_INFORMATION& local, wsdovra__TIMEZONEINFORMATION& request,
                                      std::string& daylightName, std::string& standardName)
{
    request.Bias = local.Bias;
    request.DaylightBias = local.DaylightBias;
    request.StandardBias = local.StandardBias;
    // The date elements are filled only where the caller has attached them; a null pointer leaves
    // that date out of the request.
    if (request.DaylightDate)
        copyDate(local.DaylightDate, *request.DaylightDate);
    if (request.StandardDate)
        copyDate(local.StandardDate, *request.StandardDate);
    daylightName = narrowName(local.DaylightName);
    standardName = narrowName(local.StandardName);
    request.DaylightName = &daylightName;
    request.StandardName = &standardName;
}

} // namespace ostrel_dovra_clientlib

CxRoleEntry ReadRoleEntry(const wsdovra__RoleEntry& role)
{
    CxRoleEntry entry;
    entry.Name = TrimmedString(role.Name);
    entry.Description = TrimmedString(role.Description);
    const std::string isPublic = TrimmedString(role.Public);
    // The comparison is exact, so "false" in lower case, like a missing text, makes the role
    // public.
    entry.IsPublic = (isPublic == "0" || isPublic == "False") ? 0 : 1;
    return entry;
}

std::vector<CxProtocolEntry> ReadProtocolList(const wsdovra__ProtocolsListObject* list)
{
    std::vector<CxProtocolEntry> protocols;
    if (!list)
        return protocols;
    for (const wsdovra__ProtocolInformation* item : list->ProtocolsList) {
        if (!item)
            continue;
        CxProtocolEntry entry;
        entry.Protocol = static_cast<int>(item->ProtocolName);
        entry.Port = item->ProtocolServicePort;
        protocols.push_back(entry);
    }
    return protocols;
}

// The pointers are tested, not the texts, so a name that is present but empty still passes.
// Missing fault information counts as error code 0, and the Fault flag plays no part.
bool IsUsableAssignment(const wsdovra__ExtendedRedirectInformation& item)
{
    const int errorCode = item.FaultInformation ? item.FaultInformation->ErrorCode : 0;
    return errorCode == 0 && item.RedirectName && item.RedirectAddress;
}

CxAssignment ReadAssignment(const wsdovra__ExtendedRedirectInformation& item)
{
    CxAssignment record;
    record.m_Name = TrimmedString(item.RedirectName);
    record.m_Address = TrimmedString(item.RedirectAddress);
    record.m_Hostname = TrimmedString(item.RedirectHostname);
    record.m_FriendlyName = TrimmedString(item.FriendlyName);
    record.m_Fault = item.FaultInformation && item.FaultInformation->Fault ? 1 : 0;
    // Names and fault flag are already set here, so a failed assignment can still be shown. Its
    // error code may be 0, when only the name or address was missing; the state is what marks it
    // as failed.
    if (!IsUsableAssignment(item)) {
        record.m_State = CxAssignmentState::Unavailable;
        record.m_ErrorCode = item.FaultInformation ? item.FaultInformation->ErrorCode : 0;
        return record;
    }

    record.m_OffsetX = item.OffsetX;
    record.m_OffsetY = item.OffsetY;
    record.m_Width = item.X;
    record.m_Height = item.Y;
    // Reset comes first because ConvertPolicy skips what the policy lacks; the offsets come last
    // so that Reset cannot undo them.
    record.m_SessionSettings.Reset();
    CxCommunication::ConvertPolicy(item.Policy, record.m_SessionSettings, 3);
    record.m_SessionSettings.OffsetX = item.OffsetX;
    record.m_SessionSettings.OffsetY = item.OffsetY;
    for (size_t i = 0; i < item.DynamicPolicy.size(); ++i) {
        record.m_DynamicPolicy.push_back(item.DynamicPolicy[i]);
        CxDebugLog("--- Dynamic Policy %d: %s\n", static_cast<int>(i), item.DynamicPolicy[i].c_str());
    }
    for (const CxProtocolEntry& entry : ReadProtocolList(item.Protocols)) {
        CxProtocolInfo protocol;
        protocol.Code = entry.Protocol;
        protocol.Port = entry.Port;
        // ReadProtocolList does not set a version, so this passes on the value a new
        // CxProtocolEntry starts with.
        protocol.Version = entry.Version;
        record.m_Protocols.push_back(protocol);
    }
    record.m_State = CxAssignmentState::Disconnected;
    record.m_ErrorCode = 0;
    if (item.AssignmentRole)
        record.m_AssignmentRole = *item.AssignmentRole;
    record.m_IsUsbActive = false; // IsUsbAllowed is not taken; the assignment manager decides
    record.m_IsUsbDefault = item.IsUsbDefault;
    record.m_IsCommonPolicyDefault = item.IsCommonPolicyDefault;
    record.m_UsbActiveSession = -1;
    return record;
}
