/*
 * Runs one RDP session as a child rdesktop process. Connect drives the steps in a fixed order: the
 * search sets the program path and version, SetCommandLine builds the arguments from them,
 * ExecuteRDPClient spawns the child and pipes it the password, and WatchChild waits for its end.
 * The detected version decides which options are passed, so the search must come before the
 * command line. Each outcome is written to the assignment queue, which WatchChild also polls to
 * learn that the session is to be disconnected.
 */
#include "CxRdpClient.h"

#include "ChildSpawn.h"
#include "CxAssignmentQueue.h"
#include "CxPasswordHelper.h"
#include "DebugLog.h"
#include "GlobalServices.h"
#include "LaunchPaths.h"
#include "LaunchQueue.h"
#include "SessionSettingsMerge.h"
#include "PipeSignalGuard.h"
#include "StringUtils.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using ostrel_dovra_clientlib::CxPasswordHelper;
using ostrel_dovra_clientlib::CxSessionSettings;

// POSIX leaves this declaration to the program; rdesktopEnvironment walks the array up to its null
// entry.
extern char** environ;

namespace {

// Whether the directory entry exists and the calling user may execute it.
bool isExecutable(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0 && access(path.c_str(), X_OK) == 0;
}

// The child's environment: the client's, except a library path that points
// into the receiver's own Ice libraries, which rdesktop must not load.
bool rdesktopEnvironment(std::vector<std::string>& environment)
{
    const char* libraryPath = getenv("LD_LIBRARY_PATH");
    // False leaves the list empty and the replacement switched off for the spawn.
    if (!libraryPath || !std::strstr(libraryPath, "extlib/ice"))
        return false;
    // 16 is the length of "LD_LIBRARY_PATH=" with its equals sign, so a variable whose name merely
    // starts the same way is still copied. The old entry is left out because a new one is appended
    // below.
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "LD_LIBRARY_PATH=", 16) != 0)
            environment.push_back(*entry);
    environment.push_back("LD_LIBRARY_PATH=/usr/lib/i686/cmov:/usr/lib:/lib");
    return true;
}

void writeAll(int fd, const std::string& text)
{
    PipeSignalGuard guard; // an rdesktop that has already ended must not end the client
    size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text: if 8 of 12 bytes are written, the next round
        // sends the last 4. An interrupted write is repeated; any other error gives up without a
        // report, and the end of the child is then noticed by WatchChild.
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        done += static_cast<size_t>(wrote);
    }
}

void reap(int pid)
{
    // A signal may interrupt the wait; giving up then would leave the child as a zombie.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Overwrites the client's copy of a password with filler text before it is
// released.
void overwriteWithFiller(std::string& password)
{
    // Both fillers are 28 characters long and the modulus relies on it: index 28 of a longer
    // password takes character 0 again. A filler of another length needs another modulus.
    for (const char* filler : {"-=-=-=-=-=-=-=-=-=-=-=-=-=-=", "1.22340011334--000---000---0"})
        for (size_t i = 0; i < password.size(); ++i)
            password[i] = filler[i % 28];
    password.clear();
}

std::string formatted(const char* format, long a, long b)
{
    char text[255];
    // The format must take exactly two long values, as the casts and arguments of the callers
    // provide.
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// The version number in one line of rdesktop's banner ("Version 1.4.1.
// Copyright ..." gives "1.4.1"); empty when the word "Version" has nothing
// after it. found is false when the line has no "Version" at all.
std::string RdesktopVersionFromBanner(const std::string& line, bool& found)
{
    const size_t at = line.find("Version");
    found = at != std::string::npos;
    if (!found)
        return std::string();
    std::string text = line.substr(at);
    const size_t blank = text.find(' ');
    text = blank == std::string::npos ? std::string() : text.substr(blank);
    const size_t copyright = text.find("Copyright");
    if (copyright != std::string::npos)
        text.erase(copyright);
    text = TrimString(text);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return TrimString(text);
}

// rdesktop's experience text for the four features ("l", "b", "m" or "0x.").
std::string RdesktopExperienceText(const CxSessionSettings& s)
{
    // A bit is set for each feature that is switched off. With wallpaper and animation off and the
    // others on, flags is 1 + 4 = 5 and the result "0x5"; 0, 1 and 15 have letters of their own.
    const long flags = (s.Wallpaper == 0 ? 1 : 0) + (s.FullDrag == 0 ? 2 : 0) + (s.Animation == 0 ? 4 : 0) +
                       (s.Themes == 0 ? 8 : 0);
    if (flags == 0)
        return "l";
    if (flags == 1)
        return "b";
    if (flags == 15)
        return "m";
    char text[16];
    std::snprintf(text, sizeof text, "0x%lx", flags);
    return text;
}

// The drive list as rdesktop's disk redirection wants it:
// "docs:/home/docs;tmp:/tmp" becomes "docs=/home/docs,tmp=/tmp".
std::string RdesktopDriveList(const std::string& mapDrivesList)
{
    std::string list = TrimString(mapDrivesList);
    for (char& c : list) {
        if (c == ':')
            c = '=';
        else if (c == ';')
            c = ',';
    }
    return list;
}

} // namespace

namespace ostrel_dovra_clientlib {

CxRdpClient::CxRdpClient()
{
    m_Protocol = 1;
}

// Delegating to the probe constructor sets the protocol code. The settings go into a copy of the
// object's own, which SetCommandLine may adjust.
CxRdpClient::CxRdpClient(const CxSessionSettings& settings, const std::string& user, const std::string& domain)
    : CxRdpClient()
{
    m_User = user;
    m_Domain = domain;
    MergeSessionSettings(&settings, nullptr, &m_SessionSettings);
}

CxRdpClient::~CxRdpClient() = default;

bool CxRdpClient::IsAvailable()
{
    std::string path;
    // Nothing is cached: each call searches again and, if it finds a program, starts a shell to
    // ask for its version.
    return LocateRDPClient(path) && !path.empty();
}

bool CxRdpClient::LocateRDPClient(std::string& path)
{
    CxDebugLog("Checking for the existence of rdesktop\n");
    for (const std::string& directory : RdesktopDirectories()) {
        const std::string candidate = directory + "/" + m_ProgramName;
        if (isExecutable(candidate)) {
            path = candidate;
            CxDebugLog("Found rdesktop in '%s'\n", path.c_str());
            // The first executable found decides. If its version is refused, the remaining
            // directories are not tried.
            return CheckRDPClientVersion(path);
        }
    }
    return false;
}

bool CxRdpClient::CheckRDPClientVersion(const std::string& path)
{
    // The path is one of the fixed rdesktop directories and the fixed program
    // name: nothing from outside reaches the command. The option is quoted, or
    // the shell would take it for a pattern and hand rdesktop the name of a
    // file of the working directory that matches it.
    char command[1024];
    // The banner may come on standard error, which the pipe to grep would miss without 2>&1.
    std::snprintf(command, sizeof command, "%s '-?' 2>&1 | /bin/grep Version", path.c_str());
    char line[1024] = "";
    bool answered = false;
    if (FILE* query = popen(command, "r")) {
        // When no line has "Version", grep prints nothing, fgets returns null and the query counts
        // as failed. Only the first matching line is read.
        answered = std::fgets(line, sizeof line, query) != nullptr && line[0] != '\0';
        pclose(query);
    }
    if (!answered) {
        CxDebugLog("Unable to determine version of rdesktop client (query command failed)\n");
        CxDebugLog("rdesktop usage disabled.\n");
        // With the version cleared, IsClientVersionAtLeast answers false for any minimum, so a
        // result from an earlier query cannot linger.
        m_Version.clear();
        return false;
    }
    bool found = false;
    const std::string version = RdesktopVersionFromBanner(line, found);
    if (found)
        m_Version = version;
    CxDebugLog("rdesktop version %s detected\n", m_Version.c_str());
    // This check reads m_Version, so it must follow the assignment above. An empty version fails
    // it.
    if (IsClientVersionAtLeast("1.3.1")) {
        CxDebugLog("rdesktop version %s is supported\n", m_Version.c_str());
        return true;
    }
    CxDebugLog("rdesktop version %s is not supported\n", m_Version.c_str());
    CxDebugLog("rdesktop must be version 1.3.1 or greater.\n");
    CxDebugLog("rdesktop usage disabled.\n");
    return false;
}

bool CxRdpClient::SetCommandLine(CxAssignment assignment)
{
    // Both are references: arguments are appended to the object's list, so a second call would
    // double it, and the colour depth fix below stays in the settings.
    CxSessionSettings& s = m_SessionSettings;
    std::vector<std::string>& a = m_Arguments;
    a.push_back(m_ProgramPath);
    a.push_back("-T");
    a.push_back(!assignment.m_AssignmentRole.empty() ? assignment.m_AssignmentRole : assignment.m_Hostname);
    const bool atLeast140 = IsClientVersionAtLeast("1.4.0");
    // From 1.4.0 on the sound mode is named explicitly. An older rdesktop gets plain "sound", and
    // muting is expressed by leaving the option out.
    if (atLeast140) {
        a.push_back("-r");
        a.push_back(s.Mute != 0 ? "sound:off" : "sound:local");
    } else if (IsClientVersionAtLeast("1.3.1") && s.Mute == 0) {
        a.push_back("-r");
        a.push_back("sound");
    }
    // Appends to the same list, so this position also places "-D" and "-g".
    ComputeGeometry(assignment);
    // Only 8, 16 and 24 pass; 15 or 32, for example, becomes 16.
    if (s.ColorDepth != 8 && s.ColorDepth != 16 && s.ColorDepth != 24)
        s.ColorDepth = 16;
    a.push_back("-a");
    a.push_back(std::to_string(static_cast<long>(s.ColorDepth)));
    // Keys 0 gives "-K" in every case, 2 only when the full-screen setting is off, and other
    // values never.
    if (s.Keys == 0 || (s.Keys == 2 && s.FullScreen == 0))
        a.push_back("-K");
    if (s.Caching != 0 && atLeast140)
        a.push_back("-P");
    if (atLeast140) {
        a.push_back("-x");
        a.push_back(RdesktopExperienceText(s));
    }
    if (s.MapDrives != 0 && !s.MapDrivesList.empty() && atLeast140) {
        a.push_back("-r");
        a.push_back("disk:" + RdesktopDriveList(s.MapDrivesList));
    }
    if (s.MapClipboard == 0 && IsClientVersionAtLeast("1.5.0")) {
        a.push_back("-r");
        a.push_back("clipboard:off");
    }
    if (!m_Domain.empty()) {
        a.push_back("-d");
        a.push_back(m_Domain);
    }
    if (!m_User.empty()) {
        a.push_back("-u");
        a.push_back(m_User);
    }
    // Fetched only to learn whether there is one: "-p -" tells rdesktop to read the password from
    // its standard input, where ExecuteRDPClient writes it.
    std::string password = CxPasswordHelper::GetInstance()->GetPasswordForUser(m_User);
    if (!password.empty()) {
        a.push_back("-p");
        a.push_back("-");
    }
    WipeString(password);
    // Connect has already forced the port into 1 to 65535, so through it the target has the form
    // "host:3389".
    std::string target = m_Port == 0 ? m_Host : m_Host + ":" + std::to_string(static_cast<long>(m_Port));
    a.push_back(target.substr(0, 254));
    return true;
}

void CxRdpClient::ComputeGeometry(const CxAssignment& assignment)
{
    const CxSessionSettings& s = m_SessionSettings;
    int pw = 0, ph = 0;
    _g_GetPhysicalScreenSize(&pw, &ph);
    CxDebugLog("Physical screen geometry (%ldx%ld)\n", static_cast<long>(pw), static_cast<long>(ph));
    unsigned vw = 0, vh = 0;
    _g_GetVirtualScreenSize(&vw, &vh);
    CxDebugLog("Detected virtual screen size of (%dx%d)\n", static_cast<int>(vw), static_cast<int>(vh));

    long w = 0, h = 0;
    bool whole = false; // spanning or full screen
    // The first match wins: spanning, then full screen, then the assignment's size if both sides
    // are positive, then the size from the settings.
    if (s.Span != 0 || assignment.m_AutoSpanning) {
        CxDebugLog("span (policy): %d ; AutoSpanning: %d\n", s.Span, assignment.m_AutoSpanning ? 1 : 0);
        w = vw, h = vh, whole = true;
    } else if (s.FullScreen != 0 || assignment.m_AutoFullScreen) {
        CxDebugLog("Full screen (policy): %d; AutoFullScreen: %d\n", s.FullScreen,
                   assignment.m_AutoFullScreen ? 1 : 0);
        w = pw, h = ph, whole = true;
        CxDebugLog("Detected full-screen session size of (%dx%d)\n", static_cast<int>(w), static_cast<int>(h));
    } else if (assignment.m_Width > 0 && assignment.m_Height > 0) {
        w = assignment.m_Width, h = assignment.m_Height;
        CxDebugLog("Using assignment settings: (%dx%d)\n", static_cast<int>(w), static_cast<int>(h));
    } else {
        w = s.Width, h = s.Height;
        CxDebugLog("Using policy setting: (%ldx%ld)\n", w, h);
    }
    if (whole)
        m_Arguments.push_back("-D");

    // Compared as unsigned: a negative size becomes the desktop's.
    if (static_cast<uint32_t>(w) > vw) {
        // On a desktop 1920 wide, 2560 is cut to 1920, and -1, read as 4294967295, becomes 1920
        // too; 0 passes unchanged.
        CxDebugLog("Clamping session width of %d to %d\n", static_cast<int>(w), static_cast<int>(vw));
        w = vw;
    }
    if (static_cast<uint32_t>(h) > vh) {
        CxDebugLog("Clamping session height of %d to %d\n", static_cast<int>(h), static_cast<int>(vh));
        h = vh;
    }
    long x = assignment.m_OffsetX, y = assignment.m_OffsetY;
    if (whole) {
        int wx = 0, wy = 0, ww = 0, wh = 0;
        _g_GetWorkArea(&wx, &wy, &ww, &wh);
        x = wx, y = wy;
        // Keeps the session clear of desktop panels. On a 1920x1080 screen a bottom panel of 40
        // leaves a work area of 1920x1040: the widths match, so the height becomes 1040. A side
        // panel of 60 leaves 1860x1080: only the heights match, so the width becomes 1860. If
        // neither side matches, the size stays.
        if (w == ww || pw == ww || static_cast<long>(vw) == ww) {
            h = wh;
            CxDebugLog("Adjusting session height to workarea height (%d)\n", wh);
        } else if (h == wh || ph == wh || static_cast<long>(vh) == wh) {
            w = ww;
            CxDebugLog("Adjusting session width to workarea width (%d)\n", ww);
        }
    }
    CxDebugLog("assignment offsets: [%ld,%ld]\n", x, y);
    std::string geometry = formatted("%ldx%ld", w, h);
    // From 1.4.0 on the position is added, as in "1920x1040+0+0"; an older version gets the size
    // alone.
    if (IsClientVersionAtLeast("1.4.0"))
        geometry += formatted("+%ld+%ld", x, y);
    m_Arguments.push_back("-g");
    m_Arguments.push_back(geometry.substr(0, 254));
}

bool CxRdpClient::ExecuteRDPClient(int& pid)
{
    int input[2];
    // Close-on-exec is set as the pipe is made, so no child, not even one spawned by another
    // thread at this moment, inherits the write end. A stray copy would keep rdesktop from seeing
    // the end of its input.
    if (pipe2(input, O_CLOEXEC) != 0)
        return false;
    SpawnRequest request;
    request.program = m_Arguments.empty() ? std::string() : m_Arguments[0];
    request.arguments = m_Arguments;
    request.replaceEnvironment = rdesktopEnvironment(request.environment);
    request.standardInput = input[0];
    // rdesktop's own output goes where the client's errors go, never into the
    // password pipe.
    const int output = DebugValue() != 0 ? SpawnRequest::Inherit : SpawnRequest::DevNull;
    request.standardOutput = output;
    request.standardError = output;
    int error = 0;
    pid = SpawnChild(request, error);
    // The parent must drop its read end: if rdesktop ends early, writing then fails at once
    // instead of filling a pipe that nobody reads.
    close(input[0]);
    if (pid < 0) {
        close(input[1]);
        CxDebugLog("rdesktop could not be started: %s\n", std::strerror(error));
        return false;
    }
    std::string password = CxPasswordHelper::GetInstance()->GetPasswordForUser(m_User);
    if (!password.empty()) {
        // The newline ends the line that rdesktop reads as the password.
        password += "\n";
        writeAll(input[1], password);
        overwriteWithFiller(password);
    }
    // Closing the write end gives rdesktop end of file; it is done with or without a password.
    close(input[1]);
    CxDebugLog("rdesktop started with process ID %d\n", pid);
    // Connected means here that the process was started, not that the remote host has answered.
    LaunchQueue()->SetAssignmentConnected(m_Assignment);
    return true;
}

void CxRdpClient::Stop()
{
    // Only records the request. Connect checks it before the spawn and WatchChild on each round,
    // so the kill is done by the connection thread.
    m_stop.Request();
}

void CxRdpClient::WatchChild(int pid)
{
    for (;;) {
        const pid_t ended = waitpid(pid, nullptr, WNOHANG);
        // 0 means still running and an interrupted call is simply tried again later. The child's
        // pid, or an error such as no such child, ends the watch.
        if (ended != 0 && !(ended < 0 && errno == EINTR)) {
            CxDebugLog("rdesktop process ID %d has stopped\n", pid);
            return;
        }
        // Checked only after waitpid found the child not yet reaped, so its pid cannot have passed
        // to another process when the kill is sent. The blocking reap is short because SIGKILL
        // cannot be ignored.
        if (m_stop.Requested() ||
            LaunchQueue()->IsAssignmentDisconnected(m_Assignment)) {
            kill(pid, SIGKILL);
            reap(pid);
            return;
        }
        // A disconnect noted in the queue is seen at the next round, so about two seconds later at
        // most.
        m_stop.Pause(std::chrono::seconds(2));
    }
}

bool CxRdpClient::Connect(const CxAssignment& assignment, std::string& errorText)
{
    CxDebugLog("Connect called\n");
    // Kept in the object because ExecuteRDPClient and WatchChild report and poll with it.
    m_Assignment = assignment;
    const CxAssignmentRef id(m_Assignment);
    LaunchQueue()->SetAssignmentConnecting(id);
    // 3389 is the standard RDP port.
    if (m_Port < 1 || m_Port > 65535)
        m_Port = 3389;
    if (!LocateRDPClient(m_ProgramPath)) {
        errorText = m_ErrorText;
        CxDebugLog("Error in LocateRDPClient: %s\n", errorText.c_str());
        // Without a usable rdesktop the session cannot start: it has failed.
        LaunchQueue()->SetAssignmentFailed(id);
        return false;
    }
    // SetCommandLine builds the target from m_Host, so this must come first.
    m_Host = m_Assignment.m_Address;
    CxDebugLog("CxRdpClient::Connect( %s )\n", m_Host.c_str());
    SetCommandLine(m_Assignment);
    int pid = -1;
    // The last check before the spawn; a stop that arrives later is picked up by WatchChild.
    if (m_stop.Requested()) {
        // The client ends before rdesktop was started: it never is.
        LaunchQueue()->SetAssignmentDisconnected(id);
        return false;
    }
    if (!ExecuteRDPClient(pid)) {
        errorText = m_ErrorText;
        CxDebugLog("Error in ExecuteRDPClient: %s\n", errorText.c_str());
        LaunchQueue()->SetAssignmentFailed(id);
        return false;
    }
    WatchChild(pid);
    // The child's exit status is not read, so a session that rdesktop ended by itself and one that
    // was killed both finish as Disconnected, with true returned.
    LaunchQueue()->SetAssignmentDisconnected(id);
    errorText.clear();
    return true;
}

} // namespace ostrel_dovra_clientlib
