#pragma once

#include <memory>
#include <string>

class IAssignmentQueue;
class IClientApplication;

namespace ostrel_dovra_clientlib {
class CxConfiguration;
}

// The program's name and its two version lines for "-v".
extern const char* const ClientProductName; // "Ostrel Tarnix Client"
// The build date as "Aug 30 2010" (month abbreviation, day, year, one blank apart).
std::string BuildDate();

// The frame of the morvik process, run by main on the main (GUI) thread:
// "-v" anywhere prints the product name and "3.2.0.0: <build date>" and ends
// with 0; otherwise loads the configuration, opens the debug file, keeps one
// client per machine (a second start with ConnectionBar.Enable hands over to
// the first by SIGUSR1, when it is this user's, and ends with 0), loads the internal settings, ends a
// receiver left over from an earlier run, makes the assignment queue and the
// application, runs the event loop and shuts down in order. SIGTERM ends the
// client through the same orderly shutdown (also one that comes before the
// event loop runs, from before the pid file is written); once the end has
// begun, SIGTERM removes the pid file (while it is this client's) and ends
// the process at once. The signal monitors live as long as the process.
// Returns the exit status.
int RunMorvik(int& argc, char** argv);

// What the program links in for the parts that come with the assignment
// management and the main window (the morvik executable supplies them).
std::unique_ptr<IAssignmentQueue> CreateAssignmentQueue();
std::unique_ptr<IClientApplication> CreateClientApplication(int& argc, char** argv,
                                                            ostrel_dovra_clientlib::CxConfiguration* configuration);

// The receiver's program name: a stored receiver pid is ended only when it
// still names this program of the same user.
extern const char* const ReceiverProgramName; // "tralvic"
// True when pid is a live process of this user running the receiver (its
// program, or a start script whose name begins with the program's name).
bool IsReceiverProcess(int pid);
// Ends the receiver recorded in Application.ProcessId.Lumo (when it is still
// ours), then stores -1 there and saves the internal settings.
class InternalSettings;
void EndLeftoverReceiver(InternalSettings& settings);
