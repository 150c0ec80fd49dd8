#pragma once

#include <string>

// The client's fixed system paths, each with one environment override so that
// tests can run in a temporary directory. Any thread.

// "/etc" (MORVIK_ETC_DIR): the system Personal configuration and the firewall script.
std::string EtcDirectory();
// "/opt/ostreltarnix" (MORVIK_INSTALL_DIR): the two override configuration files.
std::string InstallDirectory();
// "/root/writable" (MORVIK_WRITABLE_ROOT): the root of the writable copy of
// the installation, where a site may keep its own banner.
std::string WritableRootDirectory();
// The pid file of the single-instance guard (MORVIK_PID_FILE): per user,
// "/tmp/.morvik.<uid>.pid".
std::string PidFilePath();
// The default debug file, per user: "/tmp/morvdc.<uid>.log".
std::string DefaultDebugLogFile();
// The firewall start script: EtcDirectory() + "/rc.d/init.d/firewalls".
std::string FirewallScriptPath();
// The machine files and programs that describe the client machine to the
// allocation service: "/proc" (MORVIK_PROC_DIR), "/sys" (MORVIK_SYS_DIR),
// "/bin/arch" (MORVIK_ARCH_PROGRAM) and the system's "/usr/sbin/dmidecode"
// (MORVIK_SYSTEM_DMIDECODE). The installed dmidecode is InstallDirectory() +
// "/dmidecode".
std::string ProcDirectory();
std::string SysDirectory();
std::string ArchProgram();
std::string SystemDmidecodeProgram();
