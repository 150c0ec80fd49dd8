#include "CustomEventInvoker.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

// Runs the tests inside a QGuiApplication on Qt's offscreen platform: its
// clipboard lives in the program alone, and no X server is needed.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
