// The status line: a result shown at once in black, faded into the panel's
// background in 30 steps and cleared, the timer stopped a tick later; standing
// in-progress texts and the order of queued ones; texts held back during a fade;
// the label switch; the busy movie; plain UTF-8 text. The timer's ticks are
// driven by calling its slots, so no test waits on the clock.
#include "StatusWidget.h"
#include "VrxStatusEvent.h"
#include "XvfbGuard.h"

#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Receiver::StatusWidget;

class StatusLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestSupport::haveXDisplay())
            GTEST_SKIP() << "no X display";
        QPalette palette = m_panel.palette();
        palette.setColor(QPalette::All, QPalette::Window, QColor(255, 255, 255));
        m_panel.setPalette(palette);
        m_label = new QLabel(&m_panel);
        m_other = new QLabel(&m_panel);
        m_line = std::make_unique<StatusWidget>(&m_panel, m_label);
    }

    void post(const char* text, bool keep)
    {
        const VrxStatusEvent event(text, keep);
        m_line->addStatusMessage(&event);
    }
    // What the line's first label shows, and in which colour.
    QString shown() const { return m_label->text(); }
    QColor colour() const { return m_label->palette().color(QPalette::WindowText); }
    // The line's timer (its child), which runs the slot of its state: a fade
    // steps every 20 ms.
    const QTimer& timer() const { return *m_line->findChild<QTimer*>(); }
    bool fading() const { return timer().isActive() && timer().interval() == StatusWidget::FadeStepMs; }
    // The busy label: the panel's label that plays the movie.
    QLabel* busyLabel() const
    {
        for (QLabel* label : m_panel.findChildren<QLabel*>())
            if (label->movie())
                return label;
        return nullptr;
    }
    void tick() { m_line->slotUpdateStatus(); }
    void fadeToEnd()
    {
        for (int i = 0; i < StatusWidget::FadeSteps; ++i)
            m_line->slotUpdateFade();
    }

    QWidget m_panel;
    QLabel* m_label = nullptr;
    QLabel* m_other = nullptr;
    std::unique_ptr<StatusWidget> m_line;
};

TEST_F(StatusLine, a_result_shows_in_black_then_fades_out_and_the_timer_stops)
{
    post("Unable to Connect to Sender", false);
    EXPECT_EQ(shown(), "Unable to Connect to Sender");
    EXPECT_EQ(colour(), QColor(0, 0, 0));
    EXPECT_TRUE(timer().isActive());
    EXPECT_EQ(timer().interval(), StatusWidget::StatusPeriodMs);

    tick(); // 2500 ms: nothing queued, text shown: the fade starts
    EXPECT_TRUE(fading());
    EXPECT_EQ(timer().interval(), StatusWidget::FadeStepMs);
    m_line->slotUpdateFade();
    EXPECT_EQ(colour(), QColor(8, 8, 8)) << "255 / 30 per step";
    for (int i = 1; i < StatusWidget::FadeSteps - 1; ++i)
        m_line->slotUpdateFade();
    EXPECT_EQ(shown(), "Unable to Connect to Sender");
    m_line->slotUpdateFade(); // the 30th step: about 3100 ms
    EXPECT_EQ(colour(), QColor(240, 240, 240)) << "30 steps of 8 stop short of 255";
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(fading());
    EXPECT_EQ(timer().interval(), StatusWidget::AfterFadePeriodMs);
    EXPECT_TRUE(timer().isActive());

    tick(); // about 5100 ms
    EXPECT_FALSE(timer().isActive());
}

TEST_F(StatusLine, an_in_progress_text_stands_until_a_newer_one_follows_it)
{
    post("Connecting to host", true);
    for (int i = 0; i < 3; ++i) {
        tick();
        EXPECT_EQ(shown(), "Connecting to host");
        EXPECT_FALSE(fading());
    }
    post("Authenticating", true);
    EXPECT_EQ(shown(), "Connecting to host") << "shown once more as the next arrives";
    tick();
    EXPECT_EQ(shown(), "Authenticating");
    tick();
    EXPECT_EQ(shown(), "Authenticating");
    tick();
    EXPECT_EQ(shown(), "Authenticating") << "still standing";
    EXPECT_FALSE(fading());
}

TEST_F(StatusLine, texts_arriving_during_a_fade_wait_for_its_end_then_show_one_per_tick)
{
    post("Connected ", false);
    tick();
    ASSERT_TRUE(fading());
    post("Disconnecting from host", false);
    post("Disconnected from host", false);
    EXPECT_EQ(shown(), "Connected ");
    fadeToEnd();
    EXPECT_TRUE(shown().isEmpty());
    tick(); // 2000 ms after the fade
    EXPECT_EQ(shown(), "Disconnecting from host");
    EXPECT_EQ(colour(), QColor(0, 0, 0));
    tick();
    EXPECT_EQ(shown(), "Disconnected from host");
    tick();
    EXPECT_TRUE(fading());
}

TEST_F(StatusLine, a_label_switch_moves_the_text_at_once_or_with_the_next_text_after_a_fade)
{
    post("Connecting to host", true);
    m_line->setStatusLabel(m_other);
    EXPECT_EQ(m_other->text(), "Connecting to host");
    EXPECT_TRUE(m_label->text().isEmpty());

    m_line->setStatusLabel(m_label);
    post("Connected ", false);
    tick();
    tick();
    ASSERT_TRUE(fading());
    m_line->setStatusLabel(m_other);
    const QColor before = colour();
    m_line->slotUpdateFade();
    EXPECT_NE(colour(), before) << "not during a fade: the fade goes on in the first label";
    EXPECT_TRUE(m_other->text().isEmpty());
    fadeToEnd();
    post("Disconnecting from host", false);
    tick();
    EXPECT_EQ(m_other->text(), "Disconnecting from host");
    EXPECT_TRUE(m_label->text().isEmpty());
}

TEST_F(StatusLine, texts_are_plain_utf8_and_the_busy_movie_follows_the_last_call)
{
    post("Connecting to <b>h\xc3\xb6st</b>", true);
    EXPECT_EQ(shown(), QString::fromUtf8("Connecting to <b>h\xc3\xb6st</b>"));
    EXPECT_EQ(m_label->textFormat(), Qt::PlainText);

    ASSERT_NE(busyLabel(), nullptr);
    const QRect busy = busyLabel()->geometry();
    EXPECT_EQ(busy, QRect(0, 0, 479, 67));
    m_line->setBusy();
    m_line->setBusy();
    EXPECT_FALSE(busyLabel()->isHidden());
    m_line->setReady();
    EXPECT_TRUE(busyLabel()->isHidden());
    EXPECT_EQ(busyLabel()->movie()->state(), QMovie::NotRunning);
}

// Who deletes the labels: the line takes its status label and its busy label
// with it; when the panel goes, its form's label (made before the line) goes
// first, and the line deletes nothing twice.
TEST(StatusLineLabels, go_once_whether_the_line_or_the_panel_goes_first)
{
    if (!TestSupport::haveXDisplay())
        GTEST_SKIP() << "no X display";
    for (const bool panelFirst : {false, true}) {
        auto* panel = new QWidget;
        QPointer<QLabel> label = new QLabel(panel);
        auto* line = new StatusWidget(panel, label);
        QPointer<QLabel> busy;
        for (QLabel* child : panel->findChildren<QLabel*>())
            if (child->movie())
                busy = child;
        ASSERT_TRUE(busy);
        if (!panelFirst) {
            delete line;
            EXPECT_TRUE(label.isNull());
            EXPECT_TRUE(busy.isNull());
        }
        delete panel;
        EXPECT_TRUE(label.isNull()) << "panel first: " << panelFirst;
        EXPECT_TRUE(busy.isNull()) << "panel first: " << panelFirst;
    }
}

} // namespace
