#include "CustomEvent.h"

#include <atomic>

namespace Utilities {

int createUID()
{
    static std::atomic<int> counter{0};
    return counter.fetch_add(1);
}

} // namespace Utilities
