/*
 * Copies display layouts between the local structs and their ZyrDisplay counterparts, one record
 * or a whole list at a time. The list overloads call the single-record ones in order, so a display
 * keeps its index. The two enumerations are range-checked on the way out and taken as they come on
 * the way in.
 */
#include "DisplayPropertiesConversion.h"

namespace ZyrDisplayInt {

ZyrDisplay::DisplayProperties toRemote(const DisplayProperties& local)
{
    ZyrDisplay::DisplayProperties remote;
    remote.x = local.x;
    remote.y = local.y;
    remote.width = local.width;
    remote.height = local.height;
    // Read as a plain integer, since the local enumeration has a fixed 32-bit type and can hold
    // numbers other than its four names, such as 7, which goes out as Rotate0.
    int orientation = local.orientation;
    remote.orientation = orientation >= 0 && orientation <= 3
                             ? static_cast<ZyrDisplay::DisplayOrientation>(orientation)
                             : ZyrDisplay::Rotate0;
    remote.multiDisplayMode = local.multiDisplayMode >= 0 && local.multiDisplayMode <= 2
                                  ? static_cast<ZyrDisplay::MultiDisplayMode>(local.multiDisplayMode)
                                  : ZyrDisplay::Mode0;
    remote.opaque1 = local.opaque1;
    remote.opaque2 = local.opaque2;
    remote.active = local.active;
    return remote;
}

DisplayProperties fromRemote(const ZyrDisplay::DisplayProperties& remote)
{
    DisplayProperties local;
    local.x = remote.x;
    local.y = remote.y;
    local.width = remote.width;
    local.height = remote.height;
    local.orientation = static_cast<DisplayOrientation>(static_cast<int>(remote.orientation));
    local.multiDisplayMode = static_cast<int32_t>(remote.multiDisplayMode);
    local.opaque1 = remote.opaque1;
    local.opaque2 = remote.opaque2;
    local.active = remote.active;
    return local;
}

ZyrDisplay::Displays toRemote(const DisplayPropertiesList& local)
{
    ZyrDisplay::Displays out;
    for (const DisplayProperties& d : local)
        out.push_back(toRemote(d));
    return out;
}

DisplayPropertiesList fromRemote(const ZyrDisplay::Displays& remote)
{
    DisplayPropertiesList out;
    for (const ZyrDisplay::DisplayProperties& d : remote)
        out.push_back(fromRemote(d));
    return out;
}

} // namespace ZyrDisplayInt
