// Runs in a process of its own with no Qt application: Qt takes the first
// thread that uses it for its main thread, and that choice is what is tested.

#include "QtPluginsAhead.h"

#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

// The plug-in loader uses Qt before the application exists. Were it taken for
// Qt's main thread, then once it ended the next thread to use Qt would be
// taken instead, and when the last object made on that thread went on the real
// main thread, Qt would drop the main thread's own data there: from then on
// nothing posted to the application's objects would be delivered (a receiver
// told to end while a session connected never ended).
TEST(QtPluginsAheadStart, keeps_the_calling_thread_as_qt_main_thread)
{
    Receiver::QtPluginsAhead::start();
    Receiver::QtPluginsAhead::finish();

    QObject* madeElsewhere = nullptr;
    std::thread([&] { madeElsewhere = new QObject; }).join();
    QThread* const mainThread = QThread::currentThread();
    delete madeElsewhere; // the ended thread's last object

    EXPECT_EQ(mainThread, QThread::currentThread());
}
