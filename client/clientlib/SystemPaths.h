#pragma once

#include <string>

// The client's fixed system paths. Any thread.

// "/etc": the system Personal configuration and the release files.
std::string EtcDirectory();
// "/opt/ostreltarnix": the two override configuration files, the images and
// the installed dmidecode.
std::string InstallDirectory();
// "/root/writable": the root of the writable copy of the installation, where
// a site may keep its own banner.
std::string WritableRootDirectory();
// The pid file of the single-instance guard, one per machine: "/tmp/.morvik.pid".
std::string PidFilePath();
// The default debug file, per user: "/tmp/morvdc.<uid>.log".
std::string DefaultDebugLogFile();
// The firewall start script: "/etc/rc.d/init.d/firewalls".
std::string FirewallScriptPath();
// What describes the client machine to the allocation service: "/proc", the
// architecture program "/bin/arch" and the system's "/usr/sbin/dmidecode" (the
// installed one is InstallDirectory() + "/dmidecode").
std::string ProcDirectory();
std::string ArchProgram();
std::string SystemDmidecodeProgram();
