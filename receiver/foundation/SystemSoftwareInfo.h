#pragma once

#include <string>

namespace ZyrUtilities {

// Which operating system the receiver runs on, and the local host name.
// Read-only after construction; any thread. The creator owns it.
class SystemSoftwareInfo
{
public:
    virtual ~SystemSoftwareInfo() = default;

    virtual bool isWindows2K() const { return m_isWindows2K; }
    virtual bool isWindowsXP() const { return m_isWindowsXP; }
    virtual bool isWindowsXPOrLater() const { return m_isWindowsXPOrLater; }
    virtual bool isWindowsVista() const { return m_isWindowsVista; }
    virtual bool isWindowsVistaOrLater() const { return m_isWindowsVistaOrLater; }
    virtual bool isWindows7() const { return m_isWindows7; }
    virtual bool isWindows64() const { return m_isWindows64; }
    virtual bool isLinux() const { return m_isLinux; }
    virtual bool isSystemInDomain() const { return m_isSystemInDomain; }
    // Writes the local host name into name.
    virtual void getHostName(std::string& name) = 0;
    virtual bool isDllInSystemDir(const std::string&) const { return false; }
    virtual std::string getOSVersionString() const { return "unknown"; }
    virtual bool isFusEnabled() const { return m_isFusEnabled; }
    virtual bool isFusEnabledOnXP() const { return m_isFusEnabled && m_isWindowsXP; }

protected:
    bool m_isWindows2K = false;
    bool m_isWindowsXP = false;
    bool m_isWindowsXPOrLater = false;
    bool m_isWindowsVista = false;
    bool m_isWindowsVistaOrLater = false;
    bool m_isWindows7 = false;
    bool m_isWindows64 = false;
    bool m_isLinux = false;
    bool m_isSystemInDomain = false;
    bool m_isFusEnabled = false;
};

// The Linux answer: the Linux flag alone, and the host name from the system.
class LinuxSystemSoftwareInfo final : public SystemSoftwareInfo
{
public:
    LinuxSystemSoftwareInfo() { m_isLinux = true; }
    // The host name, or "unknown" (with an ERROR line) when the system has none.
    void getHostName(std::string& name) override;
};

} // namespace ZyrUtilities
