// The receiver process of LumoClientApplication: finding the installation,
// starting the one receiver with its audio helper, waiting for its endpoint
// file, and leaving it (stopping it with the last session).

#include "LumoClientApplication.h"

#include "CxProcess.h"
#include "CxProcessFactory.h"
#include "DebugLog.h"
#include "GlobalServices.h"
#include "IceTralvicEndpoint.h"
#include "LaunchPaths.h"
#include "LaunchStop.h"
#include "LumoAppProxySingleton.h"
#include "LumoCommunicatorSingleton.h"
#include "LumoLumolibMutexSingleton.h"
#include "LumoProcessSingleton.h"
#include "StaticLock.h"

#include <IceUtil/Exception.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using ostrel_dovra_clientlib::CxProcess;
using ostrel_dovra_clientlib::CxProcessFactory;

namespace {

// The longest wait for the receiver's endpoint line.
const std::chrono::seconds EndpointWaitLimit(60);

const char* const ReceiverPath = "/bin:/usr/bin:/usr/X11R6/bin:/sbin:/usr/sbin";

// stat follows symbolic links, so a link to a directory counts; a path that cannot be examined
// counts as no directory.
bool isDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Whether a file of that status may be read as the receiver's endpoint: a
// regular file of the client's own user that no one else may write.
bool trustworthy(const struct stat& info)
{
    // Mode 0644 passes; 0664 fails on the group's write bit. The owner is compared with the
    // effective user, the one new files are created under.
    return S_ISREG(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

void LumoClientApplication::LocateReceiverDirectory()
{
    m_ReceiverDirectory = FindReceiverDirectory();
}

void LumoClientApplication::GetLibraryDirectory()
{
    m_ReceiverDirectory.clear();
    LocateReceiverDirectory();
    // The first match wins: with a receiver directory of /opt/r that has both, the result is
    // /opt/r/lib64. With neither, m_LibraryDirectory keeps its earlier value.
    for (const char* candidate : {"/lib64", "/lib"}) {
        if (isDirectory(m_ReceiverDirectory + candidate)) {
            m_LibraryDirectory = m_ReceiverDirectory + candidate;
            return;
        }
    }
}

// The process id gives each running client a file of its own: process 4321 uses .iceauto.4321.
std::string LumoClientApplication::GetIcePropsFilePath()
{
    const std::string path = EndpointFileDirectory() + "/.iceauto." + std::to_string(static_cast<long>(getpid()));
    CxDebugLog("ICE Path: %s\n", path.c_str());
    return path;
}

void LumoClientApplication::prepareEndpointFile()
{
    // lstat examines a symbolic link itself, not its target, so the ownership test and unlink
    // below concern the same directory entry.
    struct stat info;
    if (lstat(m_IcePropsFilePath.c_str(), &info) != 0)
        return;
    // A file left by an earlier receiver of ours goes; anyone else's stays,
    // and then no receiver can announce itself there.
    if (info.st_uid != geteuid() || unlink(m_IcePropsFilePath.c_str()) != 0) {
        _g_SysLog("ALERT: The receiver's endpoint file %s belongs to someone else", m_IcePropsFilePath.c_str());
        throw ReceiverStartError("The receiver's endpoint file cannot be used");
    }
}

// Only the session that finds the count at zero starts the receiver; later ones just count
// themselves in. The old endpoint file goes before the start, or waitForIcePropsFile could accept
// an earlier receiver's line. Counting comes last, so a start that throws leaves this session
// uncounted and StopReceiverProcess returns early for it.
void LumoClientApplication::StartReceiverProcess()
{
    if (LumoProcessSingleton::IsSessionCountZero()) {
        prepareEndpointFile();
        StartAudioHelper();
        // The receiver's own libraries are searched before the client's: /opt/r/lib64 and an
        // inherited /usr/local/lib give /opt/r/lib64:/usr/local/lib.
        std::string libraryPath = m_LibraryDirectory;
        const char* clientLibraryPath = getenv("LD_LIBRARY_PATH");
        if (clientLibraryPath)
            libraryPath += std::string(":") + clientLibraryPath;
        const char* display = getenv("DISPLAY");
        const std::string displayName = display ? display : ":0.0";
        const char* xauthority = getenv("XAUTHORITY");
        if (!xauthority)
            CxDebugLog("LumoClientApplication - Unable to locate XAUTHORITY\n");

        CxProcess* process = LumoProcessSingleton::GetInstance();
        process->SetPath(m_ReceiverDirectory);
        process->SetName("tralvic");
        // The endpoint path passed here must be the one readEndpointLine opens, or the wait runs
        // until its limit.
        for (const std::string& argument :
             {std::string("--Ice.Default.Host=127.0.0.1"), std::string("-enableIceAutomation"), m_IcePropsFilePath,
              std::string("-display"), displayName})
            process->AddArgument(argument);
        process->AddEnvironment("LD_LIBRARY_PATH", libraryPath);
        CxDebugLog("AddEnvironment(LD_LIBRARY_PATH=%s)\n", libraryPath.c_str());
        process->AddEnvironment("PATH", ReceiverPath);
        CxDebugLog("AddEnvironment(PATH=%s)\n", ReceiverPath);
        if (xauthority && *xauthority) {
            process->AddEnvironment("XAUTHORITY", xauthority);
            CxDebugLog("AddEnvironment(XAUTHORITY=%s)\n", xauthority);
        }
        process->Start();
        _g_SetInternalSetting("Application.ProcessId.Lumo", process->GetPid());
    }
    LumoProcessSingleton::IncrementSessionCount();
    m_CountedIn = true;
}

// Uses a process object of its own, not the shared one, so the helper's end is never mistaken for
// the receiver's.
void LumoClientApplication::runAudioHelper(const char* argument)
{
    std::unique_ptr<CxProcess> helper(CxProcessFactory::CreateProcess());
    helper->SetPath(m_ReceiverDirectory);
    helper->SetName("ostrellumoaudio");
    helper->AddArgument(argument);
    helper->AddEnvironment("JACKDMSGS", "0");
    CxDebugLog("AddEnvironment(JACKDMSGS=0)\n");
    helper->SetWaitForCompletion();
    helper->Start();
}

void LumoClientApplication::StartAudioHelper()
{
    runAudioHelper("start");
}

void LumoClientApplication::StopAudioHelper()
{
    runAudioHelper("stop");
}

// Returns false while there is nothing to read yet (no file, or an empty one), so the caller polls
// again; throws when the file is there but must not be used, which ends the wait at once.
bool LumoClientApplication::readEndpointLine(std::string& line)
{
    // O_NOFOLLOW turns a symbolic link into ELOOP, O_NONBLOCK keeps a FIFO at that path from
    // hanging the open, and O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = open(m_IcePropsFilePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ELOOP)
            throw ReceiverStartError("The receiver's endpoint file is a symbolic link");
        return false;
    }
    struct stat info;
    // The check is made on the open descriptor, so it covers the very file that is read even if
    // the path is replaced in between.
    if (fstat(fd, &info) != 0 || !trustworthy(info)) {
        close(fd);
        _g_SysLog("ALERT: The receiver's endpoint file %s is not a private file of this user",
                  m_IcePropsFilePath.c_str());
        throw ReceiverStartError("The receiver's endpoint file cannot be trusted");
    }
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    if (got <= 0)
        return false;
    line.assign(buffer, static_cast<size_t>(got));
    // Without a newline find returns npos, on which erase would throw; min turns it into the size,
    // and nothing is erased. "abc\nrest" becomes "abc".
    line.erase(std::min(line.find('\n'), line.size()));
    return true;
}

void LumoClientApplication::waitForIcePropsFile()
{
    CxDebugLog("LumoClientApplication::waitForIcePropsFile()\n");
    const auto end = std::chrono::steady_clock::now() + EndpointWaitLimit;
    for (;;) {
        std::string line;
        if (readEndpointLine(line)) {
            m_Endpoint->ParseLine(line);
            if (m_Endpoint->IsValid())
                return;
        }
        // Tested only after the file has been read, so a valid line is accepted before the
        // receiver's state is looked at.
        if (LumoProcessSingleton::HasExited() || LumoProcessSingleton::IsGone())
            throw ReceiverStartError("tralvic ended before it announced its automation interface");
        // The steady clock keeps the limit at 60 s even when the system time is changed.
        if (std::chrono::steady_clock::now() > end)
            throw ReceiverStartError("tralvic did not announce its automation interface in time");
        if (!LaunchStop::PauseHere(std::chrono::milliseconds(20)))
            throw ReceiverStartError(
                "The client ended before tralvic announced its automation interface");
    }
}

void LumoClientApplication::RemoveIcePropsFile()
{
    unlink(m_IcePropsFilePath.c_str());
}

void LumoClientApplication::ReleaseAutomationClient()
{
    LumoAppProxySingleton::Destroy();
    try {
        LumoCommunicatorSingleton::Destroy();
    } catch (const IceUtil::NullHandleException&) {
        // A start-up that failed before its adapter made no communicator;
        // the rest of the receiver's end must still run.
    }
}

// Close accepts a missing communicator, so no catch is needed here; it also bars new ones, so this
// fits only the client's end, not the stop of a single session.
void LumoClientApplication::AbortAutomationClient()
{
    LumoAppProxySingleton::Destroy();
    LumoCommunicatorSingleton::Close();
}

// The communicator ends while the receiver still runs. The published process id is reset before
// the process is reaped, after which the system may reuse the number. The endpoint file goes once
// the receiver can no longer write it.
void LumoClientApplication::stopSharedReceiver()
{
    ReleaseAutomationClient();
    _g_SetInternalSetting("Application.ProcessId.Lumo", -1);
    LumoProcessSingleton::Destroy();
    RemoveIcePropsFile();
    StopAudioHelper();
}

void LumoClientApplication::StopReceiverProcess()
{
    StaticLock<LumoLumolibMutexSingleton> lock;
    // A session that never joined the receiver, or has left it, has nothing
    // to stop.
    if (!m_CountedIn)
        return;

    // Tells the recovery below whether the count was already lowered. With two sessions, if
    // session->Destroy() throws after the count went from 2 to 1, a second decrement would reach 0
    // and stop the receiver under the other session.
    bool countedOut = false;
    try {
        if (m_Adapter) {
            m_Adapter->deactivate();
            // Blocks until the callbacks in progress have returned, so this must not run on one of
            // the adapter's dispatch threads.
            m_Adapter->waitForDeactivate();
            m_Adapter = Ice::ObjectAdapterPtr();
        }
        LumoProcessSingleton::DecrementSessionCount();
        countedOut = true;
        m_CountedIn = false;
        // The member is cleared before the remote call, so a Destroy that throws leaves no session
        // behind.
        ZyrTralvic::IIceSessionPrx session = m_Session;
        m_Session = ZyrTralvic::IIceSessionPrx();
        if (session)
            session->Destroy();
        if (LumoProcessSingleton::IsSessionCountZero())
            stopSharedReceiver();
        return;
    } catch (...) {
        _g_SysLog("Exception caught when trying to stop tralvic");
        // The result is ignored; the call is made to reap a receiver that has already ended.
        LumoProcessSingleton::HasExited();
        _g_SysLog("Process receiver exception (stop)");
    }
    // Every session is counted out, whatever failed on the way.
    if (!countedOut)
        LumoProcessSingleton::DecrementSessionCount();
    m_CountedIn = false;
    m_Adapter = Ice::ObjectAdapterPtr();
    m_Session = ZyrTralvic::IIceSessionPrx();
    if (!LumoProcessSingleton::IsSessionCountZero())
        return;
    // The stop may be run twice because finished steps do nothing when repeated: a missing
    // communicator is caught, a missing process object returns at once, and a missing file is
    // ignored. An exception from the second attempt leaves this method.
    try {
        stopSharedReceiver();
    } catch (...) {
        _g_SysLog("Exception caught when trying to handle ceiver exception");
        LumoProcessSingleton::HasExited();
        if (LumoProcessSingleton::IsSessionCountZero())
            stopSharedReceiver();
    }
}
