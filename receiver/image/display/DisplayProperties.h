#pragma once

#include <cstdint>
#include <vector>

namespace ZyrDisplayInt {

// Rotation of one physical display; mirrors ZyrDisplay::DisplayOrientation.
enum DisplayOrientation : int32_t { Rotate0 = 0, Rotate90 = 1, Rotate180 = 2, Rotate270 = 3 };

// One physical display of the local X desktop; mirrors the remote
// ZyrDisplay::DisplayProperties field by field. A plain value.
struct DisplayProperties
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    DisplayOrientation orientation = Rotate0;
    int32_t multiDisplayMode = 0; // 0, 1 or 2; carried, never interpreted here
    int32_t opaque1 = 0;          // carried unchanged, never read here
    int32_t opaque2 = 0;
    bool active = false;

    bool operator==(const DisplayProperties& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height &&
               orientation == o.orientation && multiDisplayMode == o.multiDisplayMode &&
               opaque1 == o.opaque1 && opaque2 == o.opaque2 && active == o.active;
    }
};

using DisplayPropertiesList = std::vector<DisplayProperties>;

} // namespace ZyrDisplayInt
