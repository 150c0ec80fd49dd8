/*
 * Builds the client's path strings without checking that any path exists; only the debug log's
 * name varies, by user.
 */
#include "SystemPaths.h"

#include <unistd.h>

namespace {
std::string uidText()
{
    // The real user id, not the effective one; the cast gives to_string one definite overload
    // whatever type uid_t is.
    return std::to_string(static_cast<unsigned long>(getuid()));
}
} // namespace

std::string EtcDirectory()
{
    return "/etc";
}

std::string InstallDirectory()
{
    return "/opt/ostreltarnix";
}

std::string WritableRootDirectory()
{
    return "/root/writable";
}

std::string PidFilePath()
{
    return "/tmp/.morvik.pid";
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
    return "/proc";
}

std::string ArchProgram()
{
    return "/bin/arch";
}

std::string SystemDmidecodeProgram()
{
    return "/usr/sbin/dmidecode";
}
