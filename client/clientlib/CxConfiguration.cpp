/*
 * Builds the client's settings by laying configuration files over built-in defaults. The
 * constructor calls Clear and then Load, which goes through three layers; for each, FindFile
 * chooses a path and ReadFile reads it. The layers meet in m_CurrentFile: FindFile sets it and the
 * Read methods take their values from it. Every single-value read passes the present value as the
 * default, so a later file changes just the keys it contains. The default policy comes last in
 * each file, once the main keys have given its name.
 */
#include "CxConfiguration.h"

#include "ConfigurationKeys.h"
#include "DebugLog.h"
#include "ProfileReader.h"
#include "StringUtils.h"
#include "SystemPaths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

const char* const PersonalFileName = "morvdc.tarnix";
const char* const AccessDeviceFileName = "morvdc_accessdevice.tarnix";
const char* const GlobalFileName = "morvdc_admin.tarnix";

// Looks at the first character only and takes the whole rest as the variable's name: "$HOME" asks
// for HOME, while "$HOME/x" would ask for a variable called "HOME/x".
std::string ExpandEnvironmentPath(const std::string& entry)
{
    if (entry.empty())
        return std::string();
    if (entry[0] != '$') {
        CxDebugLog("Aborting: no ENV_VAR_MARKER\n");
        return entry;
    }
    const char* value = getenv(entry.c_str() + 1);
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    if (!value) {
        CxDebugLog("No hit\n");
        return std::string();
    }
    return value;
}

// Returns false for a variable that is set but empty as well as for an unset one; out is
// overwritten in either case.
bool ExpandEnvironmentPath(const std::string& entry, std::string& out)
{
    out = ExpandEnvironmentPath(entry);
    return !out.empty();
}

// Tests by really opening the file, then closes it at once; the reader opens it again by path.
bool FileIsReadable(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "r");
    if (!f)
        return false;
    fclose(f);
    return true;
}

namespace ostrel_dovra_clientlib {

CxConfiguration::CxConfiguration(char mode) : CxConfiguration(mode, std::string())
{
}

// Clear has to run first: Load uses the present values as defaults, and members such as
// SendTimeout have no initialiser of their own.
CxConfiguration::CxConfiguration(char mode, const std::string& path) : m_Mode(mode)
{
    Clear();
    Load(mode, path, std::string());
}

CxConfiguration::~CxConfiguration()
{
    // Done in the destructor body, while the string still exists; members are destroyed after it.
    WipeString(DefaultInsecurePassword);
}

// These defaults are tied to SaveAs, which omits several keys when they hold their usual value. If
// EnableDomain started at something other than 1 here, a file saved with 1 would read back
// differently.
void CxConfiguration::Clear()
{
    m_SessionSettings.Reset();
    DefaultPolicy.clear();
    Policies.clear();
    Gateways.clear();
    Resolutions.clear();
    Failover = 0;
    Autodial = 0;
    DefaultDomain.clear();
    EnableDomain = 1;
    AuthenticateBeforeAllocation = false;
    EnableSaveAs = true;
    EnablePassword = true;
    ButtonOrder = 0;
    DebugLogFile = DefaultDebugLogFile();
    DebugLogFileMaxSize = 1024;
    HLock = true;
    SendTimeout = 0;
    ReceiveTimeout = 0;
    ConnectTimeout = 20;
    CertificateAuthorityFile.clear();
    EnablePublicRoles = true;
    UiMode = 0;
    SmartcardAlways = true;
    SmartcardUidType = 1;
    SmartcardUidOid.clear();
    SmartcardRequiresClick = false;
    SmartcardCSP = "ActivCard Gold Cryptographic Service Provider";
    SmartcardAutoDisconnect = true;
    EnableOptionsButton = true;
    EnableServer = true;
    Banner.clear();
    TitlebarText.clear();
    ShowVersion = true;
    ResetAfterSession = false;
    KioskMode = 0;
    DetectDefaultUsername = 1;
    AuthenticateByUsernameOnly = 0;
    // A fresh object brings back the member initialisers of the struct, so the bar's defaults are
    // kept in one place.
    ConnectionBar = CxConnectionBarSettings();
    DisclaimerDisplayTimeout = 30;
}

// Assigns whole lists, so loading again does not lengthen them. Order is priority, as FindFile
// stops at the first readable file. "$HOME" stays unexpanded until FindFile uses it.
void CxConfiguration::SetupSearchPaths()
{
    CxDebugLog("Setting up configuration files\n");
    m_PersonalDirs = {"$HOME", EtcDirectory()};
    m_AccessDeviceDirs = {InstallDirectory()};
    m_GlobalDirs = {InstallDirectory()};
}

// Leaves the first readable match in m_CurrentFile and returns whether there is a path to read.
// The label serves the log only.
bool CxConfiguration::FindFile(const std::vector<std::string>& dirs, const std::string& fileName,
                               const char* label)
{
    CxDebugLog("> Looking for %s configuration file\n", label);
    // A path already present is accepted without a search or a readability test. This is how an
    // explicit path given to Load wins, and why callers clear m_CurrentFile before a new search.
    if (!m_CurrentFile.empty())
        return true;
    // Copied on purpose: the expansion and the added slash must not change the stored list.
    for (std::string dir : dirs) {
        if (!dir.empty() && dir[0] == '$')
            dir = ExpandEnvironmentPath(dir);
        // With HOME unset the entry expands to nothing and is skipped; otherwise the slash and
        // file name would make a path in the root directory, and back() must not be called on an
        // empty string.
        if (dir.empty())
            continue;
        if (dir.back() != '/')
            dir += '/';
        const std::string path = dir + fileName;
        if (FileIsReadable(path)) {
            m_CurrentFile = path;
            break;
        }
    }
    if (m_CurrentFile.empty()) {
        CxDebugLog(">> %s configuration file was not found.\n", label);
        return false;
    }
    CxDebugLog(">> Processing %s configuration file: %s\n", label, m_CurrentFile.c_str());
    return true;
}

void CxConfiguration::Load(char /*mode*/, const std::string& path, const std::string& policyOverride)
{
    m_PolicyOverride = policyOverride;
    SetupSearchPaths();
    // An empty path leaves m_CurrentFile empty, which makes FindFile search.
    m_CurrentFile = path;
    if (FindFile(m_PersonalDirs, PersonalFileName, "Personal"))
        ReadFile();
    // Without this, FindFile would return at once with the Personal file, and it would be read a
    // second time as the next layer.
    m_CurrentFile.clear();
    if (FindFile(m_AccessDeviceDirs, AccessDeviceFileName, "Access Device Override"))
        ReadFile();
    m_CurrentFile.clear();
    if (FindFile(m_GlobalDirs, GlobalFileName, "Global Override"))
        ReadFile();
    // The override holds for this load; a later direct ReadFile uses DefaultPolicy again.
    m_PolicyOverride.clear();
}

// Needed because Load ends with m_CurrentFile naming the Global Override file, or empty when there
// is none.
void CxConfiguration::LocatePersonalFile()
{
    m_CurrentFile.clear();
    if (!FindFile(m_PersonalDirs, PersonalFileName, "Personal"))
        CxDebugLog(">> %s configuration file was not found.\n", PersonalFileName);
}

int CxConfiguration::ReadInt(const char* key, int current)
{
    return GetProfileInt(KeyName(KeyMainSection), key, current, m_CurrentFile);
}

// Only 1 counts as true, so "2" reads as false. The current value goes in as 1 or 0 and comes back
// unchanged when it is returned as the default.
bool CxConfiguration::ReadBool(const char* key, bool current)
{
    return ReadInt(key, current ? 1 : 0) == 1;
}

std::string CxConfiguration::ReadString(const char* key, const std::string& current)
{
    return TrimmedString(GetProfileString(KeyName(KeyMainSection), key, current, m_CurrentFile));
}

// Works in two steps: with "Gateways=Sites" in the main section, the lines of [Sites] become the
// entries.
void CxConfiguration::ReadList(const char* key, std::vector<std::string>& list, bool clear)
{
    const std::string section = ReadString(key, std::string());
    if (section.empty())
        return;
    // Reached only when the key has a value, so a file without the key keeps the earlier list,
    // while one that names a section without lines empties it.
    if (clear)
        list.clear();
    for (const std::string& line : GetProfileSection(section, m_CurrentFile))
        list.push_back(TrimmedString(line));
}

void CxConfiguration::ReadFile()
{
    // Every file adds its policy names; a name already known is not added again,
    // so loading the configuration again does not grow the list.
    std::vector<std::string> names;
    // Read into a local list first so that the names can be merged; known {A, B} and a file with
    // {B, C} give {A, B, C}. The comparison is case-sensitive.
    ReadList(KeyName(KeyPolicies), names, false);
    for (const std::string& name : names)
        if (std::find(Policies.begin(), Policies.end(), name) == Policies.end())
            Policies.push_back(name);
    // Unlike the policies, these lists are replaced by a later file that has the key, not
    // extended.
    ReadList(KeyName(KeyGateways), Gateways, true);
    ReadList(KeyName(KeyResolutions), Resolutions, true);
    ReadList(KeyName(KeyAssetGroup), AssetGroup, true);

    if (AssetGroup.empty()) {
        CxDebugLog(">>> No Default Asset Groups were defined for this access device\n");
    } else {
        CxDebugLog(">>> Default Asset Groups that were defined for this access device\n");
        for (size_t i = 0; i < AssetGroup.size(); ++i)
            CxDebugLog("\tAsset Group %d: %s\n", static_cast<int>(i), AssetGroup[i].c_str());
    }
    DefaultMonitorLayoutID = ReadString(KeyName(KeyDefaultMonitorLayoutID), DefaultMonitorLayoutID);
    CxDebugLog(">>> Default Monitor Layout ID for this access device: %s\n",
               DefaultMonitorLayoutID.empty() ? "Unmanaged" : DefaultMonitorLayoutID.c_str());

    // Must come before readDefaultPolicy, which uses the name that this call stores in
    // m_PendingDefaultPolicy.
    readMainKeys();
    readDefaultPolicy();
}

void CxConfiguration::readMainKeys()
{
    // The three helpers read a key over the member's own value, so an absent key leaves the member
    // as the previous layer set it.
    auto readInt = [this](ConfigKey key, int& value) { value = ReadInt(KeyName(key), value); };
    auto readBool = [this](ConfigKey key, bool& value) { value = ReadBool(KeyName(key), value); };
    auto readText = [this](ConfigKey key, std::string& value) { value = ReadString(KeyName(key), value); };
    CxConnectionBarSettings& bar = ConnectionBar;

    readInt(KeyFailover, Failover);
    readInt(KeyAutodial, Autodial);
    readText(KeyDefaultDomain, DefaultDomain);
    readInt(KeyEnableDomain, EnableDomain);
    readInt(KeyButtonOrder, ButtonOrder);
    readText(KeyDefaultInsecurePassword, DefaultInsecurePassword);
    readText(KeyDefaultUsername, DefaultUsername);
    readText(KeyBanner, Banner);
    readText(KeyClientLocation, ClientLocation);
    readBool(KeyEnablePassword, EnablePassword);
    readBool(KeyAuthenticateBeforeAllocation, AuthenticateBeforeAllocation);
    readBool(KeyEnableServer, EnableServer);
    readBool(KeyEnablePublicRoles, EnablePublicRoles);
    readInt(KeyUiMode, UiMode);
    // Values above 2 fall back to 0, the default from Clear.
    if (UiMode > 2)
        UiMode = 0;
    readInt(KeyAuthenticateByUsernameOnly, AuthenticateByUsernameOnly);
    readBool(KeyEnableSaveAs, EnableSaveAs);
    readBool(KeyHLock, HLock);
    readText(KeyUILanguage, UILanguage);
    readInt(KeySendTimeout, SendTimeout);
    readInt(KeyReceiveTimeout, ReceiveTimeout);
    readInt(KeyConnectTimeout, ConnectTimeout);
    readText(KeyCertificateAuthorityFile, CertificateAuthorityFile);
    // The earlier name is the default, so a file without this key still has its own section of
    // that policy read over the settings.
    m_PendingDefaultPolicy = ReadString(KeyName(KeyDefaultPolicy), DefaultPolicy);
    readBool(KeyEnableOptionsButton, EnableOptionsButton);
    readBool(KeySmartcardAlways, SmartcardAlways);
    readInt(KeySmartcardUidType, SmartcardUidType);
    readText(KeySmartcardUidOid, SmartcardUidOid);
    readBool(KeySmartcardRequiresClick, SmartcardRequiresClick);
    readText(KeySmartcardCSP, SmartcardCSP);
    readBool(KeySmartcardAutoDisconnect, SmartcardAutoDisconnect);
    readBool(KeyShowVersion, ShowVersion);
    readText(KeyTitlebarText, TitlebarText);
    readBool(KeyResetAfterSession, ResetAfterSession);
    readInt(KeyKioskMode, KioskMode);
    readInt(KeyDetectDefaultUsername, DetectDefaultUsername);
    // The default is the live process-wide value, so a file without the key does not reset it.
    SetDebugValue(ReadInt(KeyName(KeyDebug), DebugValue()));
    readText(KeyDebugLogFile, DebugLogFile);
    readInt(KeyDebugLogFileMaxSize, DebugLogFileMaxSize);
    readBool(KeyBarEnable, bar.Enable);
    readBool(KeyBarEnableReconnectInstance, bar.EnableReconnectInstance);
    readBool(KeyBarEnableConnectivityInstance, bar.EnableConnectivityInstance);
    readBool(KeyBarEnableDisconnectInstance, bar.EnableDisconnectInstance);
    readInt(KeyBarAutoHideTimeout, bar.AutoHideTimeout);
    readInt(KeyBarShowDelay, bar.ShowDelay);
    readBool(KeyBarEnableContextMenu, bar.EnableContextMenu);
    readInt(KeyBarShowTimingFactor, bar.ShowTimingFactor);
    readInt(KeyBarHideTimingFactor, bar.HideTimingFactor);
    readBool(KeyBarEnableAddNew, bar.EnableAddNew);
    readBool(KeyBarEnableCloseAll, bar.EnableCloseAll);
    readBool(KeyBarEnableReconnectAll, bar.EnableReconnectAll);
    readInt(KeyBarLocation, bar.Location);
    readBool(KeyEnableConnectionStatusDialogNewConnection, bar.EnableConnectionStatusDialogNewConnection);
    readBool(KeyBarFollowMouse, bar.FollowMouse);
    readBool(KeyBarShowOnDisconnect, bar.ShowOnDisconnect);
    readBool(KeyBarShowDisconnect, bar.ShowDisconnect);
    readBool(KeyBarShowLogoff, bar.ShowLogoff);
    readBool(KeyBarShowReboot, bar.ShowReboot);
    readBool(KeyBarShowHardReboot, bar.ShowHardReboot);
    readBool(KeyBarEnableSave, bar.EnableSave);
    readBool(KeyBarEnableIdentify, bar.SessionWindowEnableIdentify);
    readInt(KeyDisclaimerDisplayTimeout, DisclaimerDisplayTimeout);
    // Zero or a negative number from a file becomes 30, the same number as in Clear and SaveAs.
    if (DisclaimerDisplayTimeout <= 0)
        DisclaimerDisplayTimeout = 30;
}

// Without a default policy name nothing is read, even when an override is set. With both, the
// override's section is read but DefaultPolicy keeps the name from the file.
void CxConfiguration::readDefaultPolicy()
{
    if (m_PendingDefaultPolicy.empty()) {
        DefaultPolicy.clear();
        CxDebugLog("No default policy\n");
        return;
    }
    DefaultPolicy = m_PendingDefaultPolicy;
    if (!m_PolicyOverride.empty()) {
        CxDebugLog(">>> Default policy override: %s\n", m_PolicyOverride.c_str());
        ReadPolicy(m_PolicyOverride);
    } else {
        CxDebugLog(">>> Default policy: %s\n", DefaultPolicy.c_str());
        ReadPolicy(DefaultPolicy);
    }
}

} // namespace ostrel_dovra_clientlib
