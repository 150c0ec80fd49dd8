#pragma once

#include "CxObject.h"
#include "CxSessionSettings.h"

#include <string>
#include <vector>

namespace ostrel_dovra_clientlib {

// The session-bar part of the configuration ("ConnectionBar." keys).
struct CxConnectionBarSettings
{
    bool Enable = true;
    bool EnableReconnectInstance = true;
    bool EnableConnectivityInstance = true;
    bool EnableDisconnectInstance = true;
    int AutoHideTimeout = 3;
    int ShowDelay = 500;
    int HideTimingFactor = 5;
    int ShowTimingFactor = 5;
    bool EnableAddNew = true;
    bool EnableCloseAll = true;
    bool EnableReconnectAll = true;
    int Location = 0; // 0 top, 1 bottom, 2 left, 3 right
    bool EnableConnectionStatusDialogNewConnection = true;
    bool FollowMouse = true;
    bool ShowOnDisconnect = true;
    bool ShowDisconnect = true;
    bool ShowLogoff = false;
    bool ShowReboot = false;
    bool ShowHardReboot = false;
    bool EnableSave = false;
    bool SessionWindowEnableIdentify = true;
    bool EnableContextMenu = true;
};

// Every setting of the client: built-in defaults overlaid by up to three INI
// files read in order (Personal: "morvdc.tarnix" in $HOME, else /etc; Access
// Device Override: "morvdc_accessdevice.tarnix" and Global Override:
// "morvdc_admin.tarnix", both in the installation directory), each over the
// values the earlier ones left. The main section is "morvdc"; list keys name
// sections whose lines are the entries; the default policy is read into
// m_SessionSettings at the end of each file. Members are public and read
// directly. Created, loaded and read on the GUI thread; no lock. Reading a file
// sets the process-wide Debug value as soon as its "Debug" key is read.
class CxConfiguration : public ostrel_dovra_clientlib::CxObject
{
public:
    // Sets the defaults, then loads the layers (with path: the Personal layer
    // reads that file instead of searching).
    explicit CxConfiguration(char mode);
    CxConfiguration(char mode, const std::string& path);
    ~CxConfiguration();
    CxConfiguration(const CxConfiguration&) = delete;
    CxConfiguration& operator=(const CxConfiguration&) = delete;

    // Reads the three layers over the current values (nothing is reset first).
    // policyOverride, when not empty, names the policy to read in place of
    // DefaultPolicy. The mode argument has no effect.
    void Load(char mode, const std::string& path, const std::string& policyOverride);
    // Finds the Personal file again and leaves its path in m_CurrentFile for a
    // following ReadPolicy.
    void LocatePersonalFile();

    // Reads the policy section name of the current file into m_SessionSettings;
    // a file without that section leaves the record unchanged.
    void ReadPolicy(const std::string& name);
    // True when the current file has the header "[" + trimmed name + "]" (case ignored).
    bool PolicySectionExists(std::string name);

    // Writes a complete configuration file (main section, gateway and policy
    // lists, the policy section from settings, resolution steps). 0 when
    // written, 1 when the file cannot be created. settings is not changed.
    int SaveAs(const char* path, const CxSessionSettings* settings, const char* policyName,
               const std::string& gateway, std::vector<std::string> resolutionSteps);

    // Single-value reads from m_CurrentFile's main section (current value as default).
    int ReadInt(const char* key, int current);
    bool ReadBool(const char* key, bool current);
    std::string ReadString(const char* key, const std::string& current);
    // The key names a section; its trimmed lines become the list (cleared first
    // when asked). A missing or empty key leaves the list alone.
    void ReadList(const char* key, std::vector<std::string>& list, bool clear);

    void Clear();
    void ReadFile();

    char m_Mode;
    CxSessionSettings m_SessionSettings;
    std::string DefaultPolicy;
    std::string m_PolicyOverride;
    std::string m_CurrentFile;
    std::vector<std::string> Policies;
    std::vector<std::string> Resolutions;
    std::vector<std::string> Gateways;
    int Failover;
    int Autodial;
    int ButtonOrder;
    std::string DebugLogFile;
    int DebugLogFileMaxSize;
    std::string DefaultDomain;
    int EnableDomain;
    std::string DefaultInsecurePassword; // never logged; wiped on destruction
    std::string DefaultUsername;
    std::string ClientLocation;
    std::string m_Server;
    std::string UILanguage;
    bool EnablePassword;
    bool AuthenticateBeforeAllocation;
    bool EnableSaveAs;
    bool EnablePublicRoles;
    bool HLock;
    bool EnableOptionsButton;
    CxConnectionBarSettings ConnectionBar;
    int DisclaimerDisplayTimeout;
    std::vector<std::string> AssetGroup;
    std::string DefaultMonitorLayoutID;
    int SendTimeout;
    int ReceiveTimeout;
    int ConnectTimeout;
    // The CA file that the allocation-service gateway trusts besides the
    // system's certificate authorities; empty: the system's only.
    std::string CertificateAuthorityFile;
    int UiMode;
    bool SmartcardAlways;
    int SmartcardUidType;
    std::string SmartcardUidOid;
    bool SmartcardRequiresClick;
    std::string SmartcardCSP;
    bool SmartcardAutoDisconnect;
    bool EnableServer;
    std::string Banner;
    std::string TitlebarText;
    bool ShowVersion;
    bool ResetAfterSession;
    int KioskMode;
    int DetectDefaultUsername;
    int AuthenticateByUsernameOnly;
    // The main window's display choices, written by the main window whenever
    // it reads its options (not configuration keys).
    bool m_UiFullScreen = false;
    bool m_UiSpanning = false;
    int m_UiWidth = 0;
    int m_UiHeight = 0;

private:
    void SetupSearchPaths();
    bool FindFile(const std::vector<std::string>& dirs, const std::string& fileName,
                  const char* label);
    void readMainKeys();
    void readDefaultPolicy();

    std::vector<std::string> m_PersonalDirs;
    std::vector<std::string> m_AccessDeviceDirs;
    std::vector<std::string> m_GlobalDirs;
    std::string m_PendingDefaultPolicy; // DefaultPolicy as read, held back to the end of a file
};

} // namespace ostrel_dovra_clientlib

extern const char* const PersonalFileName;     // "morvdc.tarnix"
extern const char* const AccessDeviceFileName; // "morvdc_accessdevice.tarnix"
extern const char* const GlobalFileName;       // "morvdc_admin.tarnix"

// "$NAME" gives the value of the environment variable NAME ("" when unset,
// logging "No hit"); any other entry comes back unchanged.
std::string ExpandEnvironmentPath(const std::string& entry);
bool ExpandEnvironmentPath(const std::string& entry, std::string& out);
// True when path opens for reading.
bool FileIsReadable(const std::string& path);
