#pragma once

#include "DisplayPropertiesConversion.h"

#include <vector>

namespace ZyrDisplay {

// The two orientation and mode mappings between the local display record and
// its wire form, both ways (a value outside the target's range becomes its first
// value). The other fields are left alone.
inline void adaptDisplayProperties2(const ZyrDisplayInt::DisplayProperties& from, DisplayProperties& to)
{
    const DisplayProperties mapped = ZyrDisplayInt::toRemote(from);
    to.orientation = mapped.orientation;
    to.multiDisplayMode = mapped.multiDisplayMode;
}

inline void adaptDisplayProperties2(const DisplayProperties& from, ZyrDisplayInt::DisplayProperties& to)
{
    const ZyrDisplayInt::DisplayProperties mapped = ZyrDisplayInt::fromRemote(from);
    to.orientation = mapped.orientation;
    to.multiDisplayMode = mapped.multiDisplayMode;
}

// Every field: geometry, the two further ints and the flag copied, the two
// enumerations mapped.
template <class From, class To> void adaptDisplayProperties(const From& from, To& to)
{
    to.x = from.x;
    to.y = from.y;
    to.width = from.width;
    to.height = from.height;
    to.opaque1 = from.opaque1;
    to.opaque2 = from.opaque2;
    to.active = from.active;
    adaptDisplayProperties2(from, to);
}

// A To display record made from a From record. A plain value.
template <class From, class To> class DisplayPropertiesAdapter : public To
{
public:
    explicit DisplayPropertiesAdapter(const From& from) : To() { adaptDisplayProperties(from, *this); }
};

// A sequence of To records made from a sequence of From records, in order.
template <class From, class To> class DisplaysAdapter : public std::vector<To>
{
public:
    explicit DisplaysAdapter(const std::vector<From>& from)
    {
        this->reserve(from.size());
        for (const From& record : from)
            this->push_back(DisplayPropertiesAdapter<From, To>(record));
    }
};

} // namespace ZyrDisplay
