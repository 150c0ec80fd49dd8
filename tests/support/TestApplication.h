#pragma once

#include <QApplication>
#include <QtGlobal>

#include <memory>

namespace TestSupport {

// The application of a test program whose tests make widgets (the sessions'
// stand-in views among them): on the X display when onDisplay, else on Qt's
// offscreen platform, where the tests that need X skip themselves.
// Made on the main thread before the tests run; the program owns it.
inline std::unique_ptr<QApplication> makeTestApplication(int& argc, char** argv, bool onDisplay)
{
    if (!onDisplay)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace TestSupport
