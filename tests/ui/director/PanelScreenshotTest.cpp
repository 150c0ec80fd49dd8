// Pictures of the control panel as a user first sees it and with each option tab
// open, filled from the settings by a real director and shown in the program's
// font: the README's screenshots.
// They go to TRALVIC_SCREENSHOT_DIR when it is set (docs/screenshots is where the
// README takes them from), else to a temporary folder; the test checks that the
// panel renders at its sizes either way.
#include "DirectorFixture.h"

#include "OptionsWidget.h"
#include "ProgramFont.h"
#include "TempDir.h"
#include "XvfbGuard.h"

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace DirectorTest {
namespace {

using PanelScreenshots = DirectorFixture;

TEST_F(PanelScreenshots, show_the_strip_and_every_option_tab)
{
    REQUIRE_X_DISPLAY();
    TestSupport::TempDir fallback;
    const char* chosen = std::getenv("TRALVIC_SCREENSHOT_DIR");
    const QString dir = QString::fromLocal8Bit(chosen && *chosen ? chosen : fallback.path().c_str());
    set("RecentSenders", "sender-01.example.net 10.1.2.3:42970");
    TestSupport::TempDir home;
    set("Log.Filename", home.write(".vadidurarizu-lumo.log", ""));
    set("Log.Level", "INFO");
    set("Log.MaxFileSize", "1024");
    const QFont font = QApplication::font();
    Receiver::setProgramFont();
    Receiver::UIDirector& director = makeDirector(1, Mode::Plain);
    director.activate();
    deliverPosted();
    Receiver::VrxMainUI& panel = controlPanel();
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QCoreApplication::postEvent(&panel, new VrxStatusEvent("Connecting to sender-01.example.net", true));
    deliverPosted();

    // 479 x 225, or wider where the option tabs' texts need it.
    const QPixmap strip = panel.grab();
    EXPECT_EQ(strip.size(), panel.size());
    EXPECT_GE(strip.width(), 479);
    EXPECT_EQ(strip.height(), 225);
    EXPECT_TRUE(strip.save(dir + "/panel.png"));

    panel.optionsPB->click();
    ASSERT_TRUE(pumpUntil([&] { return panel.extension()->isVisible(); }));
    QTabWidget& tabs = *panel.options().AdvancedTabs;
    const char* const names[] = {"general", "audio", "usb", "network", "hotkeys", "clipboard", "logging",
                                 "statistics"};
    ASSERT_EQ(tabs.count(), 8);
    for (int i = 0; i < tabs.count(); ++i) {
        tabs.setCurrentIndex(i);
        deliverPosted();
        const QPixmap shot = panel.grab();
        EXPECT_EQ(shot.width(), strip.width());
        EXPECT_GE(shot.height(), 225 + 350);
        EXPECT_TRUE(shot.save(dir + "/panel-" + names[i] + ".png")) << names[i];
    }
    QApplication::setFont(font);
}

} // namespace
} // namespace DirectorTest
