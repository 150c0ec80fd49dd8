#pragma once

#include <string>

namespace Receiver {

// The receiver's own command-line options. Main thread, before anything else exists.

// What the option scan decided.
enum class CommandLineResult { Run, ExitSuccess, ExitFailure };

// Reads the receiver's options into Globals (run mode, files, directory list);
// removes nothing from the argument list. Writes the version line, the usage text
// or the option errors with displayMessage. In embedded mode it installs the
// automation servant factory and the Ice automation hook.
CommandLineResult processCommandlineOptions(int& argc, char** argv);

// Writes text and a newline to standard error.
void displayMessage(const char* text);

// "Ostrel Lumo Receiver - Version 5.4.5    Build Date: Mmm dd yyyy"
std::string versionLine();
// The usage text for the program name, ending with a newline.
std::string usageText(const char* programName);

} // namespace Receiver
