#pragma once

#include "DisplayProperties.h"

#include <ZyrDisplay.h>

namespace ZyrDisplayInt {

// Field-by-field conversion between the local display record and the remote
// ZyrDisplay record, the enumerations value by value. An orientation outside
// 0..3 or a mode outside 0..2 in the local record goes out as the first value.
// Plain functions; any thread.
ZyrDisplay::DisplayProperties toRemote(const DisplayProperties& local);
DisplayProperties fromRemote(const ZyrDisplay::DisplayProperties& remote);
ZyrDisplay::Displays toRemote(const DisplayPropertiesList& local);
DisplayPropertiesList fromRemote(const ZyrDisplay::Displays& remote);

} // namespace ZyrDisplayInt
