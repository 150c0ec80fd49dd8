#include "CustomEventInvoker.h"
#include "ServiceNamespaces.h"
#include "TempDir.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform says so each time a dialog raises itself; nothing else is dropped.
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.startsWith(QLatin1String("This plugin does not support")))
        qtHandler(type, context, message);
}

} // namespace

// Runs the tests inside a QApplication on Qt's offscreen platform: a directory is
// a widget and may open a file chooser or a credentials dialog, and none needs an
// X server. The program has a home of its own: the file chooser keeps its
// history in the user's Qt settings. It runs in namespaces of its own, where
// the enterprise directory's service and properties file can be had
// (ServiceNamespaces.h), entered before any thread is started.
int main(int argc, char** argv)
{
    EsTest::enterServiceNamespaces();
    const TestSupport::TempHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qtHandler = qInstallMessageHandler(quietOffscreen);
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
