/*
 * Backs both lock classes with two independent std::mutex objects, whose constexpr constructors
 * make them usable during static initialisation; relocking on one thread is undefined behaviour.
 */
#include "LumoClientlibMutexSingleton.h"
#include "LumoLumolibMutexSingleton.h"

#include <mutex>

namespace {
std::mutex g_lumolibMutex;
std::mutex g_clientlibMutex;
} // namespace

void LumoLumolibMutexSingleton::Lock()
{
    g_lumolibMutex.lock();
}

void LumoLumolibMutexSingleton::Unlock()
{
    g_lumolibMutex.unlock();
}

void LumoClientlibMutexSingleton::Lock()
{
    g_clientlibMutex.lock();
}

void LumoClientlibMutexSingleton::Unlock()
{
    g_clientlibMutex.unlock();
}
