#pragma once

#include <cstddef>
#include <cstdint>

// One request of the outside program that announces USB devices, read whole
// (268 bytes, the machine's own byte order) from the hot-plug socket.
struct injectorMsg
{
    enum Type : std::int32_t { DeviceArrived = 0, NoAction = 1, DeviceRemoved = 2 };

    char reserved[8]; // not read
    std::int32_t type;
    char devicePath[256]; // NUL-terminated within the field
};

static_assert(sizeof(injectorMsg) == 268, "hot-plug request");
static_assert(offsetof(injectorMsg, type) == 8 && offsetof(injectorMsg, devicePath) == 12, "hot-plug request");
