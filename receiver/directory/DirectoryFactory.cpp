#include "DirectoryFactory.h"

#include "Globals.h"
#include "Logger.h"
#include "Singleton.h"
#include "X11FileDirectory.h"
#include "ZyrEsExceptions.h"

namespace Receiver {

DirectoryFactory* DirectoryFactory::Instance()
{
    return ZyrUtilities::Singleton<DirectoryFactory>::Instance();
}

Directory* DirectoryFactory::createDirectory()
{
    if (Globals::isTraderReceiver)
        return X11FileDirectory::Instance();
    ZLOG_ERROR("DirectoryFactory::createDirectory this receiver cannot reach an enterprise "
               "directory service");
    throw ZyrEs::SetDirectoryException();
}

} // namespace Receiver
