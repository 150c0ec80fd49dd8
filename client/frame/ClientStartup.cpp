#include "ClientStartup.h"

#include "ClientEvents.h"
#include "CxConfiguration.h"
#include "DebugLog.h"
#include "FileLogger.h"
#include "GlobalServices.h"
#include "IClientApplication.h"
#include "InternalSettings.h"
#include "PidFile.h"
#include "ProcessUtils.h"
#include "SignalMonitor.h"
#include "SignalObserver.h"
#include "StringUtils.h"
#include "SystemPaths.h"
#include "TerminateAtOnce.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <unistd.h>

using ostrel_dovra_clientlib::CxConfiguration;

const char* const ClientProductName = "Ostrel Tarnix Client";
const char* const ReceiverProgramName = "tralvic";

namespace {

const char* const ReceiverProcessIdKey = "Application.ProcessId.Lumo";

// Ends the client in order when the session asks it to terminate.
class TerminateObserver final : public SignalObserver
{
public:
    void OnSignal() override
    {
        // Before the line that says so: the end has begun once it is written.
        EndAtOnceOnTerminate();
        CxDebugLog("TerminateObserver::OnSignal() -- shutting down\n");
        _g_Shutdown();
    }
};

// The process's signal monitors, made once and kept for the life of the
// process, reachable from here (their handlers stay installed; their pipes
// and notifiers with them).
SignalMonitor* terminateMonitor()
{
    static SignalMonitor* const monitor = [] {
        auto* made = new SignalMonitor(SIGTERM);
        static TerminateObserver observer;
        made->AddObserver(&observer);
        return made;
    }();
    return monitor;
}

SignalMonitor* handOverMonitor()
{
    static SignalMonitor* const monitor = new SignalMonitor(SIGUSR1);
    return monitor;
}

void writeBanner()
{
    CxDebugLog("#####################################################\n");
    CxDebugLog("#\n");
    CxDebugLog("# %s %s\n", ClientProductName, GetVersionString().c_str());
    CxDebugLog("# Build Date: %s\n", BuildDate().c_str());
    CxDebugLog("#\n");
    CxDebugLog("#####################################################\n");
}

bool isVersionRequest(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i] && strcmp(argv[i], "-v") == 0)
            return true;
    return false;
}

std::string baseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string BuildDate()
{
    std::istringstream date(__DATE__); // "Aug  3 2010"
    std::string month, day, year;
    date >> month >> day >> year;
    return month + " " + day + " " + year;
}

bool IsReceiverProcess(int pid)
{
    if (!IsOwnUsersProcess(pid))
        return false;
    if (baseName(ExecutableOfProcess(pid)) == ReceiverProgramName)
        return true;
    // Started through its start script: the script's name begins with the program's.
    for (const std::string& word : CommandLineOfProcess(pid))
        if (baseName(word).rfind(ReceiverProgramName, 0) == 0)
            return true;
    return false;
}

void EndLeftoverReceiver(InternalSettings& settings)
{
    const int pid = settings.GetInt(ReceiverProcessIdKey);
    if (pid == -1)
        return;
    if (IsReceiverProcess(pid))
        kill(pid, SIGKILL);
    settings.SetInt(ReceiverProcessIdKey, -1);
    settings.SaveSettings();
}

int RunMorvik(int& argc, char** argv)
{
    if (isVersionRequest(argc, argv)) {
        printf("%s\n%s: %s\n", ClientProductName, ProgramVersion, BuildDate().c_str());
        fflush(stdout);
        return 0;
    }
    // Until the monitor exists, a hand-over signal must not end the client.
    signal(SIGUSR1, SIG_IGN);

    _g_SysLog("Starting new Tarnix Client Session");
    CxConfiguration* configuration = new CxConfiguration('f'); // lives to the end of the process
    _g_SetConfiguration(configuration);
    if (DebugValue() != 0 && !configuration->DebugLogFile.empty())
        ProcessFileLogger().Open(configuration->DebugLogFile.c_str(), configuration->DebugLogFileMaxSize);
    writeBanner();

    // SIGTERM ends the client in order from before its pid file is written.
    SignalMonitor* const terminate = terminateMonitor();
    std::unique_ptr<PidFile> pidFile(new PidFile());
    // When no other client runs, IsRunning has written this process's id: the file is ours.
    const bool ownsPidFile = !pidFile->IsRunning();
    if (!ownsPidFile && configuration->ConnectionBar.Enable) {
        pidFile->SignalRunning();
        EndAtOnceOnTerminate();
        return 0;
    }
    if (ownsPidFile)
        RememberOwnPidFile(PidFilePath());

    InternalSettings* internalSettings = new InternalSettings(); // saved and emptied by _g_Shutdown
    _g_SetInternalSettings(internalSettings);
    SignalMonitor* const monitor = handOverMonitor();
    _g_SetSignalMonitor(monitor);
    OpenSysLog();

    if (ownsPidFile)
        EndLeftoverReceiver(*internalSettings);

    _g_SetAssignmentQueue(CreateAssignmentQueue());
    std::unique_ptr<IClientApplication> application = CreateClientApplication(argc, argv, configuration);
    _g_SetApplication(application.get());
    QGuiApplication::setQuitOnLastWindowClosed(false); // only _g_Shutdown ends the loop
    monitor->AttachToEventLoop();
    terminate->AttachToEventLoop();

    const int result = application->Run();
    _g_Shutdown();
    ForgetOwnPidFile();
    pidFile.reset();
    _g_SetApplication(nullptr);
    return result;
}
