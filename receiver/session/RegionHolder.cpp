/*
 * Pairs init and uninit of a region through one flag, so each runs at most once.
 */
#include "RegionHolder.h"

namespace Utilities {

RegionHolder::~RegionHolder()
{
    if (m_isInitialised)
        uninit(&m_region);
}

void RegionHolder::init()
{
    if (m_isInitialised)
        return;
    Utilities::init(&m_region, nullptr, 0);
    m_isInitialised = true;
}

_Region* RegionHolder::get()
{
    return &m_region;
}

} // namespace Utilities
