// One run of the receiver's settings start-up, for tests that need several runs:
// globals, catalogue, settings file and arguments, then the archive, the settings
// file and the saved arguments again; prints the settings named by
// "--print=<full name>" as "<name>=<value>" lines and saves the archive at the end.
// "--config=<path>" names the settings file; "--print-paths" prints the archive's
// name and the settings file as initGlobals set them, before anything else.
#include "CustomEventInvoker.h"
#include "Globals.h"
#include "PropertiesArchiveFactory.h"
#include "Singleton.h"
#include "UserProperties.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    using Receiver::Globals;
    using Table = ZyrUtilities::Singleton<Receiver::UserProperties>;

    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    Receiver::initGlobals(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--print-paths") == 0)
            std::printf("propertiesArchiveFile=%s\npropertiesConfigFile=%s\n", Globals::propertiesArchiveFile.c_str(),
                        Globals::propertiesConfigFile.c_str());
    }
    // "--config=<path>" stands in for the receiver's "-config <path>".
    for (int i = 1; i < argc; ++i) {
        const char* option = "--config=";
        if (std::strncmp(argv[i], option, std::strlen(option)) == 0)
            Globals::propertiesConfigFile = argv[i] + std::strlen(option);
    }
    Receiver::UserProperties* table = Table::Instance();
    table->load(Globals::propertiesConfigFile);
    table->parsePropertiesInArgs(argc, argv);

    QCoreApplication app(argc, argv);
    {
        auto archive = Receiver::PropertiesArchiveFactory<ZyrUtilities::QProperty>::createPropertiesArchive(
            Globals::propertiesArchiveFile);
        archive->restoreAllFromArchive(*table);
    }
    table->load(Globals::propertiesConfigFile);
    int savedArgc = Globals::prePropertiesArgc;
    table->parsePropertiesInArgs(savedArgc, Globals::prePropertiesArgv);

    for (int i = 1; i < argc; ++i) {
        const char* prefix = "--print=";
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) != 0)
            continue;
        const char* name = argv[i] + std::strlen(prefix);
        const ZyrUtilities::QProperty* property = table->getProperty(name);
        std::printf("%s=%s\n", name, property ? property->slotGetValue().c_str() : "<none>");
    }

    Receiver::PropertiesArchiveFactory<ZyrUtilities::QProperty>::createPropertiesArchive(
        Globals::propertiesArchiveFile)
        ->save(*table);
    Table::destroy();
    return 0;
}
