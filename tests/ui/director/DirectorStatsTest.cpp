// The UI director's traffic statistics through the director itself: nothing is
// sampled while no session is connected, each session window gets its rates,
// the control panel the sums and the compression of the window with the
// keyboard focus (or of the only window), over sessions whose counters the test
// sets.
#include "DirectorFixture.h"
#include "RecordingSession.h"

#include "DisplayView.h"
#include "DisplayViewMenubar.h"
#include "ViewFixture.h"
#include "DisplayViewWindow.h"
#include "OptionsWidget.h"
#include "XvfbGuard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace DirectorTest {
namespace {

using Receiver::DisplayViewWindow;

// A director in directory mode (every connected session counts) over recording
// sessions with shown windows. The director's own timer samples too, whenever
// the test runs the event loop; each check here sets the counters and samples
// at once, with no event handled in between.
class DirectorStats : public DirectorFixture
{
protected:
    void make(int count)
    {
        makeDirector(0, Mode::Directory);
        for (int i = 0; i < count; ++i) {
            sessions.push_back(new RecordingSession(i));
            m_director->activateSession(*sessions.back());
            windows.push_back(m_director->getDisplayViewWindow(i));
            windows.back()->show();
        }
    }
    void TearDown() override
    {
        // The director stops connected sessions when it goes; these never were.
        for (RecordingSession* session : sessions)
            session->connected = false;
    }
    // Gives window i's view the keyboard focus, as a click into it would.
    void focus(int i)
    {
        QApplication::setActiveWindow(windows[i]);
        windows[i]->getDisplayView()->setFocus();
        ASSERT_TRUE(windows[i]->hasFocus());
    }
    // One more interval: session i received bytes and updated frame-buffer
    // bytes, then a sample.
    void traffic(std::initializer_list<std::pair<int, std::pair<int, int>>> perSession)
    {
        for (const auto& entry : perSession) {
            sessions[entry.first]->received += entry.second.first;
            sessions[entry.first]->bytes += entry.second.second;
        }
        m_director->slotUpdateStats();
    }
    std::string compression() const { return controlPanel().options().lbImageCompressionValue->text().toStdString(); }
    std::string bandwidthText(int i) const { return ViewTest::toolbarOf(*windows[i])->lbBandwidth->text().toStdString(); }
    std::string updatesText(int i) const { return ViewTest::toolbarOf(*windows[i])->lbUpdates->text().toStdString(); }

    std::vector<RecordingSession*> sessions; // owned by the director
    std::vector<DisplayViewWindow*> windows;
};

// The number in front of a rate text ("2.00 Mbits / sec" gives 2.0), read in the C locale as the
// panel writes it (std::stod would follow the user's locale).
double leadingNumber(const std::string& text)
{
    return QString::fromStdString(text.substr(0, text.find(' '))).toDouble();
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(DirectorStats, idle_samples_show_nothing_and_the_first_figures_cover_the_idle_time)
{
    REQUIRE_X_DISPLAY();
    QElapsedTimer sinceMade;
    sinceMade.start();
    make(2);
    Ui_OptionsWidget& panel = controlPanel().options();
    const std::string toolbarBefore = bandwidthText(0);
    sessions[0]->received = 50000000; // 400 Mbits
    sessions[0]->updates = 300;
    sessions[0]->copies = 30;

    // Nothing connected: nothing read, nothing shown; the clock runs on.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    m_director->slotUpdateStats();
    EXPECT_EQ("---", panel.lbBwReceivedValue->text().toStdString());
    EXPECT_EQ("---", panel.lbFbUpdatesValue->text().toStdString());
    EXPECT_EQ(toolbarBefore, bandwidthText(0));

    sessions[0]->connected = true;
    m_director->slotUpdateStats();
    // Averaged over everything since the director was made: at least 0.3 s.
    const double longest = static_cast<double>(sinceMade.elapsed()) / 1000.0;
    const int updates = std::stoi(updatesText(0));
    EXPECT_GT(updates, 0);
    EXPECT_LE(updates, 1000) << "300 updates over at least 0.3 s";
    EXPECT_GE(updates, static_cast<int>(300 / longest));
    EXPECT_TRUE(endsWith(updatesText(0), " Updates / sec")) << updatesText(0);
    EXPECT_TRUE(endsWith(bandwidthText(0), " Mbits / sec")) << bandwidthText(0);
    EXPECT_LE(leadingNumber(bandwidthText(0)), 400.0 / 0.3 + 0.01);
    EXPECT_GE(leadingNumber(bandwidthText(0)), 400.0 / longest - 0.01);
    // The second session moved nothing.
    EXPECT_EQ("0 Kbits / sec", bandwidthText(1));
    EXPECT_EQ("0 Updates / sec", updatesText(1));
    // The panel has the sums.
    EXPECT_EQ(std::to_string(updates), panel.lbFbUpdatesValue->text().toStdString());
    EXPECT_NEAR(leadingNumber(bandwidthText(0)), panel.lbBwReceivedValue->text().toDouble(), 0.011);
    const int copies = panel.lbCopyRectanglesValue->text().toInt();
    EXPECT_GT(copies, 0);
    EXPECT_LE(copies, 100);
}

TEST_F(DirectorStats, the_compression_is_that_of_the_focused_window_or_the_only_one)
{
    REQUIRE_X_DISPLAY();
    make(2);
    sessions[0]->connected = true;
    sessions[1]->connected = true;

    focus(1);
    traffic({{0, {1000, 4000}}, {1, {1000, 3000}}});
    EXPECT_EQ("3.0x", compression());
    focus(0);
    traffic({{0, {1000, 4000}}, {1, {1000, 3000}}});
    EXPECT_EQ("4.0x", compression());
    // Focused, but nothing received: no figure, the last one stays.
    traffic({{0, {0, 100}}, {1, {1000, 3000}}});
    EXPECT_EQ("4.0x", compression());

    // Window 1 is the active window, but its view lacks the keyboard focus.
    QApplication::setActiveWindow(windows[1]);
    windows[1]->getDisplayView()->clearFocus();
    ASSERT_TRUE(windows[1]->isActiveWindow());
    ASSERT_FALSE(windows[0]->hasFocus() || windows[1]->hasFocus());
    traffic({{0, {1000, 6000}}, {1, {1000, 5000}}});
    EXPECT_EQ("4.0x", compression()) << "no window has the focus";

    // One window left: its session's compression, focused or not.
    Receiver::IReceiverSession* leaving = sessions[1];
    sessions[1]->connected = false;
    m_director->deactivateSession(*leaving);
    delete leaving;
    sessions.pop_back();
    windows.pop_back();
    QApplication::setActiveWindow(nullptr);
    traffic({{0, {1000, 2000}}});
    EXPECT_EQ("2.0x", compression());
}

} // namespace
} // namespace DirectorTest
