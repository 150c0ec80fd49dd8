#pragma once

#include <gtest/gtest.h>

namespace TestSupport {

// True when an X display can be opened (scripts/test starts Xvfb for CI).
bool haveXDisplay();

} // namespace TestSupport

// Skips the current test cleanly when there is no X display.
#define REQUIRE_X_DISPLAY()                                                                  \
    do {                                                                                     \
        if (!::TestSupport::haveXDisplay())                                                  \
            GTEST_SKIP() << "no X display";                                                  \
    } while (0)
