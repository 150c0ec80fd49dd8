#pragma once

#include "Region.h"

namespace Utilities {

// Holds one region for the operation on whose stack it lives, and releases its
// storage on every way out of that operation, exceptions included.
// Threads: one thread, the holder's. Owns the region's storage once init ran.
class RegionHolder
{
public:
    RegionHolder() = default;
    // Releases the region's storage when init ran.
    virtual ~RegionHolder();
    RegionHolder(const RegionHolder&) = delete;
    RegionHolder& operator=(const RegionHolder&) = delete;

    // Makes the region an empty one, the first time only.
    virtual void init();
    // The region (usable once init ran).
    virtual _Region* get();

private:
    _Region m_region{};
    bool m_isInitialised = false;
};

} // namespace Utilities
