#include "DirectoryFactory.h"

#include "EsDirectory.h"
#include "Globals.h"
#include "Singleton.h"
#include "X11FileDirectory.h"

namespace Receiver {

DirectoryFactory* DirectoryFactory::Instance()
{
    return ZyrUtilities::Singleton<DirectoryFactory>::Instance();
}

Directory* DirectoryFactory::createDirectory()
{
    if (Globals::isTraderReceiver)
        return X11FileDirectory::Instance();
    return EsDirectory::Instance();
}

} // namespace Receiver
