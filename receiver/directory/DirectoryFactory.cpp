/*
 * Picks the process's directory by the run-mode flag, which is read again on each call; the
 * factory itself is made on demand through instanceOnce with an atomic pointer and a
 * function-local mutex.
 */
#include "DirectoryFactory.h"

#include "EsDirectory.h"
#include "Globals.h"
#include "InstanceOnce.h"
#include "X11FileDirectory.h"

namespace Receiver {

std::atomic<DirectoryFactory*> DirectoryFactory::m_instance{nullptr};

DirectoryFactory::~DirectoryFactory()
{
    m_instance = nullptr;
}

DirectoryFactory* DirectoryFactory::Instance()
{
    static QMutex mutex;
    return instanceOnce(m_instance, mutex, [] { return new DirectoryFactory(); });
}

Directory* DirectoryFactory::createDirectory()
{
    if (Globals::isTraderReceiver)
        return X11FileDirectory::Instance();
    return EsDirectory::Instance();
}

} // namespace Receiver
