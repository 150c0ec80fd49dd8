#include "CustomEventInvoker.h"
#include "EsDirectoryFixture.h"
#include "OwnEtcOpt.h"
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

std::string etcOptFolder;

} // namespace

const std::string& EsTest::ownEtcOpt()
{
    return etcOptFolder;
}

// Runs the tests inside a QApplication on Qt's offscreen platform: a directory is
// a widget and may open a file chooser or a credentials dialog, and none needs an
// X server. The program has a home of its own: the file chooser keeps its
// history in the user's Qt settings. Where a private mount namespace can be had,
// a folder of the program's own stands for /etc/opt, where the process-wide
// enterprise directory reads its properties file: entered here, while the
// program has one thread.
int main(int argc, char** argv)
{
    const TestSupport::TempHome home;
    const TestSupport::TempDir etcOpt;
    if (TestSupport::OwnEtcOpt::enterHere(etcOpt.path()))
        etcOptFolder = etcOpt.path();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qtHandler = qInstallMessageHandler(quietOffscreen);
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
