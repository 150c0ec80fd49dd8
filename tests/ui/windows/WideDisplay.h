#pragma once

// The X server of a test program built with WideDisplayMain.cpp: one screen of
// 2560 x 1024 (room for two 1280 x 1024 screens side by side), managed by openbox
// so that top-level windows get frames. False when Xvfb or openbox is missing.
bool haveFramingWindowManager();

// On that server, the key of the symbol "section" gives the digit 2 when
// shifted, as digit keys do on some layouts; false when it could not be set up.
bool haveShiftedDigitKey();
