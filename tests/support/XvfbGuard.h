#pragma once

#include <gtest/gtest.h>

typedef struct _XDisplay Display;

namespace TestSupport {

// True when an X display can be opened (scripts/test starts Xvfb for CI).
bool haveXDisplay();

// XOpenDisplay(name), tried for two seconds: a busy X server sometimes turns a
// connection away. Null when it never succeeds; the caller closes it.
Display* openDisplay(const char* name = nullptr);

} // namespace TestSupport

// Skips the current test cleanly when there is no X display.
#define REQUIRE_X_DISPLAY()                                                                  \
    do {                                                                                     \
        if (!::TestSupport::haveXDisplay())                                                  \
            GTEST_SKIP() << "no X display";                                                  \
    } while (0)
