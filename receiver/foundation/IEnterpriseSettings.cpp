/*
 * Holds the installed accessor and calls it afresh on each instance(); no store is cached.
 */
#include "IEnterpriseSettings.h"

#include <atomic>

namespace Receiver {

namespace {
std::atomic<IEnterpriseSettings::Accessor> installedAccessor{nullptr};
}

void IEnterpriseSettings::setAccessor(Accessor accessor)
{
    installedAccessor.store(accessor);
}

IEnterpriseSettings* IEnterpriseSettings::instance()
{
    // One load, so the pointer tested is the one called.
    const Accessor accessor = installedAccessor.load();
    return accessor ? accessor() : nullptr;
}

} // namespace Receiver
