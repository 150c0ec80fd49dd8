#pragma once

namespace ZyrUtilities {

// Suspends the calling thread.
class Sleep final
{
public:
    void msleep(unsigned long milliseconds) const;
};

} // namespace ZyrUtilities
