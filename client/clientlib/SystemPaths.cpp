#include "SystemPaths.h"

#include <cstdlib>
#include <unistd.h>

namespace {
std::string fromEnvironment(const char* name, const std::string& fallback)
{
    const char* value = getenv(name);
    return value && *value ? std::string(value) : fallback;
}
std::string uidText()
{
    return std::to_string(static_cast<unsigned long>(getuid()));
}
} // namespace

std::string EtcDirectory()
{
    return fromEnvironment("MORVIK_ETC_DIR", "/etc");
}

std::string InstallDirectory()
{
    return fromEnvironment("MORVIK_INSTALL_DIR", "/opt/ostreltarnix");
}

std::string WritableRootDirectory()
{
    return fromEnvironment("MORVIK_WRITABLE_ROOT", "/root/writable");
}

std::string PidFilePath()
{
    return fromEnvironment("MORVIK_PID_FILE", "/tmp/.morvik." + uidText() + ".pid");
}

std::string DefaultDebugLogFile()
{
    return "/tmp/morvdc." + uidText() + ".log";
}

std::string FirewallScriptPath()
{
    return EtcDirectory() + "/rc.d/init.d/firewalls";
}

std::string ProcDirectory()
{
    return fromEnvironment("MORVIK_PROC_DIR", "/proc");
}

std::string SysDirectory()
{
    return fromEnvironment("MORVIK_SYS_DIR", "/sys");
}

std::string ArchProgram()
{
    return fromEnvironment("MORVIK_ARCH_PROGRAM", "/bin/arch");
}

std::string SystemDmidecodeProgram()
{
    return fromEnvironment("MORVIK_SYSTEM_DMIDECODE", "/usr/sbin/dmidecode");
}
