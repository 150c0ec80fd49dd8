#pragma once

#include <string>

namespace Receiver {

// The receiver's own command-line options. Main thread, before anything else exists.

// Reads the receiver's options into Globals (run mode, files, directory list);
// removes nothing from the argument list. In embedded mode it installs the
// automation servant factory and the Ice automation hook. An option that ends
// the process (the version line, the usage text, an option error) writes its
// text with displayMessage and ends it here, with status 0 or 1; an
// automation hook made before it goes first (its communicator would outlive the
// global destruction).
void processCommandlineOptions(int& argc, char** argv);

// Writes text and a newline to standard error.
void displayMessage(const char* text);

// "Ostrel Lumo Receiver - Version 5.4.5    Build Date: Mmm dd yyyy"
std::string versionLine();
// The usage text for the program name, ending with a newline.
std::string usageText(const char* programName);

} // namespace Receiver
