#include "Globals.h"

#include <QDir>

#include <cstdio>
#include <cstring>

namespace Receiver {

QString Globals::homeDir = QDir::homePath() + "/";
QString Globals::lumoHomeDir = ".vadidurarizu/";
QString Globals::tralvicHomeDir = "tralvic/";
std::string Globals::defaultLogFile;
std::string Globals::propertiesArchiveFile;
std::string Globals::propertiesConfigFile;
std::string Globals::endpointFilename;
QStringList Globals::directoryLocations;

std::atomic<bool> Globals::isGuiEnabled{true};
std::atomic<bool> Globals::isShowGuiDialogs{true};
std::atomic<bool> Globals::isShowSplash{true};
bool Globals::isEmbeddedReceiver = false;
bool Globals::isTraderReceiver = false;
bool Globals::isEnterpriseReceiver = false;
bool Globals::isEnterpriseSettings = false;
bool Globals::isWriteEndpointToFile = false;

int Globals::prePropertiesArgc = 0;
char* Globals::prePropertiesArgv[Globals::MaxArguments] = {};

void initGlobals(int& argc, char** argv)
{
    if (argc > Globals::MaxArguments) {
        std::printf("Error: number of command line arguments greater than %d\n",
                    Globals::MaxArguments);
        std::fflush(stdout);
        std::exit(1);
    }

    // Whole copies: a value cut short here would override the correct one when the
    // saved arguments are applied again after the user archive. The copies live as
    // long as the process and are never released.
    Globals::prePropertiesArgc = argc;
    for (int i = 0; i < argc; ++i) {
        const std::size_t size = std::strlen(argv[i]) + 1;
        char* copy = new char[size];
        std::memcpy(copy, argv[i], size);
        Globals::prePropertiesArgv[i] = copy;
    }

    const QString lumoDir = Globals::homeDir + Globals::lumoHomeDir;
    const QString tralvicDir = lumoDir + Globals::tralvicHomeDir;
    Globals::defaultLogFile = (tralvicDir + "lumo.log").toUtf8().toStdString();
    Globals::propertiesArchiveFile = "tralvic";
    Globals::propertiesConfigFile = "/etc/opt/vadidurarizu/tralvic/tralvicconfig";

    QDir().mkdir(lumoDir);
    QDir().mkdir(tralvicDir);
}

} // namespace Receiver
