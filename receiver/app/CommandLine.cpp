/*
 * Turns the command line into settings in Globals, reading the arguments once from left to right.
 * Options that take values move the loop index past them, and arguments that match no option are
 * ignored. The version and help options, and a failed automation set-up, end the process from
 * inside the loop, so options after them are not looked at. What depends on two options together
 * is settled after the loop.
 */
#include "CommandLine.h"

#include "AutomationControls.h"
#include "Globals.h"
#include "IceAutomationControls.h"
#include "IceTralvicApp.h"
#include "ReceiverProgramInfo.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Receiver {

namespace {

// Ends the process at an option that ends it.
[[noreturn]] void endProcess(int status)
{
    // std::exit() destroys no objects on the stack, so destroy() is called explicitly before it.
    AutomationControls::destroy();
    std::exit(status);
}

bool is(const char* argument, const char* option)
{
    return std::strcmp(argument, option) == 0;
}

// Appends the arguments after index up to the next one that begins with "-" to
// the directory list (when take is set); returns the index of the last value.
int takeLocations(int index, int argc, char** argv, bool take)
{
    // For "-esdir a b -nosplash" this ends at the index of b, and the caller's ++i then reaches
    // -nosplash. With no values the index comes back unchanged.
    while (index + 1 < argc && argv[index + 1][0] != '-') {
        ++index;
        if (take)
            Globals::directoryLocations.append(QString::fromLocal8Bit(argv[index]));
    }
    return index;
}

} // namespace

void displayMessage(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
}

std::string versionLine()
{
    ReceiverProgramInfo* info = ReceiverProgramInfo::Instance();
    return (info->getProductName() + " - " + info->getReceiverVersion() + "    Build Date: " +
            info->getDateCode())
        .toStdString();
}

std::string usageText(const char* programName)
{
    return std::string("Usage: ") + programName + "\n" + " [-config file]\n" +
           " [-directory file | -esdir service1 service2 ... [-esdirsettings]]\n" +
           " [-nosplash]\n" + " [-v | -ver | -version]\n" + " [-h | -help | -?]\n";
}

void processCommandlineOptions(int& argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (is(argument, "-version") || is(argument, "-ver") || is(argument, "-v")) {
            displayMessage(versionLine().c_str());
            endProcess(0);
        }
        if (is(argument, "-help") || is(argument, "-h") || is(argument, "-?")) {
            displayMessage(usageText(argv[0]).c_str());
            endProcess(0);
        }
        // Matches the text anywhere in the argument, while the other options need an exact match.
        if (std::strstr(argument, "-enableIceAutomation")) {
            Globals::isEmbeddedReceiver = true;
            Globals::isGuiEnabled = false;
            Globals::isShowGuiDialogs = false;
            try {
                ZyrTralvic::IceAppFactory::setInstance(new ZyrTralvic::IceTralvicAppFactory);
                AutomationControls::setInstance(new IceAutomationControls);
            } catch (...) {
                displayMessage("Caught exception trying to create IceAutomationControls.");
                endProcess(1);
            }
            // A following option does not count as the file name, nor does an empty string.
            if (i + 1 >= argc || argv[i + 1][0] == '\0' || argv[i + 1][0] == '-') {
                displayMessage("Filename not specified with -enableIceAutomation command line option!");
                endProcess(1);
            }
            ++i;
            Globals::isWriteEndpointToFile = true;
            Globals::endpointFilename = QString::fromLocal8Bit(argv[i]).toUtf8().toStdString();
            continue;
        }
        if (is(argument, "-nosplash")) {
            Globals::isShowSplash = false;
        } else if (is(argument, "-config")) {
            // Takes the next argument even if it begins with "-"; as the last argument, -config
            // clears the file name instead.
            if (i + 1 < argc)
                Globals::propertiesConfigFile = argv[++i];
            else
                Globals::propertiesConfigFile.clear();
        } else if (is(argument, "-directory")) {
            // The first of -directory and -esdir to set its flag wins; the later one is passed
            // over and its values are not added to the list.
            if (!Globals::isEnterpriseReceiver) {
                Globals::isTraderReceiver = true;
                i = takeLocations(i, argc, argv, true);
            }
        } else if (is(argument, "-esdir")) {
            if (!Globals::isTraderReceiver) {
                Globals::isEnterpriseReceiver = true;
                i = takeLocations(i, argc, argv, true);
            }
        } else if (is(argument, "-esdirsettings")) {
            Globals::isEnterpriseSettings = true;
        }
    }
    // Checked after the loop so that -esdirsettings may stand before -esdir.
    if (!Globals::isEnterpriseReceiver)
        Globals::isEnterpriseSettings = false;
}

} // namespace Receiver
