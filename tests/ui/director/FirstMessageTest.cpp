// The message catalogue made by its first use on a worker thread: the box of an
// asynchronous message shows on the GUI thread all the same. A program of its
// own, so that no earlier message of another test made the catalogue first.
#include "DirectorFixture.h"
#include "Error.h"
#include "Globals.h"
#include "XvfbGuard.h"

#include <QMessageBox>
#include <QPushButton>
#include <QApplication>

#include <gtest/gtest.h>

#include <thread>

namespace {

using DirectorTest::pumpUntil;
using DirectorTest::WidgetDriver;
using Receiver::Error;

TEST(FirstMessage, an_asynchronous_message_first_raised_on_a_worker_shows_on_the_gui_thread)
{
    REQUIRE_X_DISPLAY();
    const bool saved = Receiver::Globals::isShowGuiDialogs;
    Receiver::Globals::isShowGuiDialogs = true;
    bool onGuiThread = false;
    QString text;
    WidgetDriver<QMessageBox> closer([&](QMessageBox& box) {
        onGuiThread = box.thread() == qApp->thread();
        text = box.text();
        box.button(QMessageBox::Ok)->click();
    });
    std::thread worker([] { Error::error(Error::UnableToConnect, nullptr, true); });
    worker.join();
    EXPECT_TRUE(pumpUntil([&] { return closer.seen() == 1; })) << "the box never showed";
    EXPECT_TRUE(onGuiThread) << "the box belongs to the GUI thread";
    EXPECT_FALSE(text.isEmpty());
    // Later messages from the GUI thread use the same catalogue.
    Error::error(Error::UnableToConnect, nullptr, true);
    EXPECT_TRUE(pumpUntil([&] { return closer.seen() == 2; }));
    Receiver::Globals::isShowGuiDialogs = saved;
}

} // namespace
