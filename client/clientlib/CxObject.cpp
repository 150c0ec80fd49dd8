/*
 * Keeps one process-wide atomic count that both constructors raise and the destructor lowers, so a
 * copy counts as an object of its own.
 */
#include "CxObject.h"

#include <atomic>

namespace ostrel_dovra_clientlib {

namespace {
std::atomic<int> g_liveObjects{0};
}

CxObject::CxObject()
{
    ++g_liveObjects;
}

CxObject::CxObject(const CxObject&)
{
    ++g_liveObjects;
}

CxObject::~CxObject()
{
    --g_liveObjects;
}

int CxObject::GetObjectCount() const
{
    return g_liveObjects.load();
}

} // namespace ostrel_dovra_clientlib
