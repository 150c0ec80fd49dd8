#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <string>

namespace Receiver {

// The receiver's process-wide start-up state: run mode, which windows and dialogs
// are shown, the program's paths and the saved copy of the command line.
// Static members only. Written on the main thread during start-up (static
// initialisation, initGlobals, the option scan); afterwards a few flags are
// written by one party at a time (the UI director on the GUI thread, the automation
// interface on an Ice thread) and read from any thread.
class Globals final
{
public:
    Globals() = delete;

    // Largest number of arguments the receiver accepts, the program name included.
    static constexpr int MaxArguments = 256;

    static QString homeDir;        // the user's home directory followed by "/"
    static QString lumoHomeDir;    // ".vadidurarizu/", under homeDir
    static QString tralvicHomeDir; // "tralvic/", under lumoHomeDir
    static std::string defaultLogFile;        // default of the Log.Filename setting
    static std::string propertiesArchiveFile; // name of the user settings archive
    static std::string propertiesConfigFile;  // settings file ("-config" replaces it)
    static std::string endpointFilename;      // automation endpoint file
    static QStringList directoryLocations;    // "-directory" files or "-esdir" services

    // Changed after start-up by one party at a time, read from any thread.
    static std::atomic<bool> isGuiEnabled;
    static std::atomic<bool> isShowGuiDialogs;
    static std::atomic<bool> isShowSplash;
    static bool isEmbeddedReceiver;
    static bool isTraderReceiver;
    static bool isEnterpriseReceiver;
    static bool isEnterpriseSettings;
    static bool isWriteEndpointToFile;

    // The arguments as the process received them, before the settings table, Ice
    // and Qt take theirs out; each entry is a full copy of its own, kept for the
    // life of the process. Read again by the second settings pass.
    static int prePropertiesArgc;
    static char* prePropertiesArgv[MaxArguments];
};

// Copies the arguments, fixes the paths and creates the per-user folders. With
// more than MaxArguments arguments it writes the error line on standard output
// and ends the process with status 1. Main thread, once, first thing in main.
void initGlobals(int& argc, char** argv);

} // namespace Receiver
