/*
 * Wraps one default POSIX mutex that lives from constructor to destructor; Lock and Unlock hand
 * back the pthread result code, and Initialize is not needed before them.
 */
#include "CxMutex.h"

namespace ostrel_dovra_clientlib {

CxMutex::CxMutex(const char* /*name*/)
{
    pthread_mutex_init(&m_mutex, nullptr);
}

CxMutex::~CxMutex()
{
    delete[] m_name;
    pthread_mutex_destroy(&m_mutex);
}

int CxMutex::Initialize()
{
    return 0;
}

int CxMutex::Lock()
{
    return pthread_mutex_lock(&m_mutex);
}

int CxMutex::Unlock()
{
    return pthread_mutex_unlock(&m_mutex);
}

} // namespace ostrel_dovra_clientlib
