#include "CustomEventInvoker.h"

#include <QApplication>

#include <gtest/gtest.h>

// Runs the tests inside a QApplication on Qt's offscreen platform: a directory is
// a widget and may open a file chooser, and neither needs an X server.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
