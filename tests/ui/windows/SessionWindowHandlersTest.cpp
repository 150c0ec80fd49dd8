// A session window's per-session settings and their handlers: the highlight
// colour text, the nine names, and each setting changed from outside reaching the
// window or its view (visibility, scroll bars, scrolling, position, the tint read
// back from the X server), and what the window side may write.

#include "FrameBufferSize.h"
#include "ViewFixture.h"

#include "DisplayViewWindow.h"
#include "HighlightColor.h"
#include "HighlightColorHandler.h"
#include "IsHighlightColorEnabledHandler.h"
#include "IsRemoteDisplayWindowVisibleHandler.h"
#include "LensIsEnabledHandler.h"
#include "StubDirector.h"
#include "RemoteDisplayWindowXHandler.h"
#include "RemoteDisplayWindowYHandler.h"
#include "ScrollBarIsEnabledHandler.h"
#include "ScrollXHandler.h"
#include "ScrollYHandler.h"
#include "HighlightColorHandler.h"
#include "IsHighlightColorEnabledHandler.h"
#include "IsRemoteDisplayWindowVisibleHandler.h"
#include "LensIsEnabledHandler.h"
#include "RemoteDisplayWindowXHandler.h"
#include "RemoteDisplayWindowYHandler.h"
#include "ScopedCLocale.h"
#include "ScrollBarIsEnabledHandler.h"
#include "ScrollXHandler.h"
#include "ScrollYHandler.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"
#include "XvfbGuard.h"

#include <gtest/gtest.h>

#include <QTest>

#include <ostream>

using namespace ViewTest;

namespace {

using Receiver::HighlightColor;

// One text and the values parsing it must give. The channels are plain ints, so a case can expect
// a value outside 0 to 255, such as 300 or -5, to come through unchanged.
struct ColorCase
{
    const char* text;
    double alpha;
    int red, green, blue;
};

// googletest finds this overload by argument-dependent lookup and names the case by it in its
// output. The quotes keep leading blanks and the empty text visible.
void PrintTo(const ColorCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class HighlightColorText : public ::testing::TestWithParam<ColorCase>
{
};

TEST_P(HighlightColorText, reads_opacity_and_three_colours_repeating_the_last_field)
{
    const ColorCase& c = GetParam();
    const HighlightColor color = HighlightColor::parse(c.text);
    EXPECT_DOUBLE_EQ(c.alpha, color.alpha);
    EXPECT_EQ(c.red, color.red);
    EXPECT_EQ(c.green, color.green);
    EXPECT_EQ(c.blue, color.blue);
}

// Traced by field: "0.5 10 20" has no blue, so blue repeats 20; "1 255" repeats 255 twice. In the
// tab case the first field is "0.5\t10", read as 0.5, so red is 20, green 30 and blue repeats 30.
// Without a colour field the channels stay 0 and the opacity is not repeated into them. Fields
// after the fourth are dropped, and a number is read up to its first foreign character: "7x" is 7,
// "abc" is 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, HighlightColorText,
    ::testing::Values(
        ColorCase{"0.5 128 128 128", 0.5, 128, 128, 128},
        ColorCase{"  0.5   10  20   30 ", 0.5, 10, 20, 30},
        // Only the space separates: the tab belongs to the first field.
        ColorCase{"0.5\t10 20 30", 0.5, 20, 30, 30}, ColorCase{"1 255", 1.0, 255, 255, 255},
        ColorCase{"0.5 10 20", 0.5, 10, 20, 20}, ColorCase{"0.25 1 2 3 4 5", 0.25, 1, 2, 3},
        ColorCase{"abc 7x 8 9", 0.0, 7, 8, 9}, ColorCase{"0.5 300 -5 20", 0.5, 300, -5, 20},
        ColorCase{"0.5", 0.5, 0, 0, 0}, ColorCase{"   ", 0.0, 0, 0, 0}, ColorCase{"", 0.0, 0, 0, 0}));

// A Qt program runs in the user's locale; the setting's text is read with the
// point all the same: in a decimal-comma locale "0.5" would otherwise be 0 and
// the tint invisible.
TEST(HighlightColorText, reads_the_opacity_with_a_point_in_a_decimal_comma_locale)
{
    // A named object, so that it lives to the end of the test and covers both parses; a temporary
    // would be gone before the first.
    const TestSupport::ScopedCLocale german("de_DE.UTF-8");
    if (!german.active())
        GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    const HighlightColor color = HighlightColor::parse("0.5 10 20 30");
    EXPECT_DOUBLE_EQ(0.5, color.alpha);
    EXPECT_EQ(10, color.red);
    // Reading stops at the comma, which leaves 0 of "0,5".
    EXPECT_DOUBLE_EQ(0.0, HighlightColor::parse("0,5 10 20 30").alpha) << "the comma is no decimal mark here";
}

// A session window hosting a view of 200 x 100, directed by nobody.
class WindowSettings : public ::testing::Test
{
protected:
    // Builds from the inside out: the session and its view, a frame buffer of a known size, then
    // the window that takes the view. The handlers are checked last because the tests use what the
    // window's getters return without a null check.
    void SetUp() override
    {
        REQUIRE_X_DISPLAY();
        view = makeSessionWithView(session);
        ASSERT_NE(nullptr, view);
        session->getDisplayModel()->setResolution(200, 100);
        ASSERT_TRUE(TestSupport::hasFrameBuffer(*session->getDisplayModel(), 200, 100));
        processEvents();
        window = std::make_unique<Receiver::DisplayViewWindow>(director);
        window->setDisplayViewWidget(view);
        ASSERT_NE(nullptr, window->getRemoteDisplayWindowYHandler()) << "the window made its handlers";
    }

    // Takes down in the reverse order, the window before the session whose view it hosts.
    // googletest calls this after a failed or skipped SetUp too, when either pointer may still be
    // empty; reset() does nothing then.
    void TearDown() override
    {
        window.reset();
        session.reset();
    }

    // The full name of a setting of this session: the template with the session's id in it, so
    // that two sessions never share an entry.
    std::string name(const char* templ) const
    {
        return table().buildPerSessionPropertyName(templ, session->getId());
    }
    // Writes a window setting as any writer would, and lets its notification through.
    void set(const char* templ, const std::string& value)
    {
        settings.set(name(templ), value);
        processEvents();
    }
    // Sets the position before showing, so that the window first appears there. A failed ASSERT in
    // here returns from this helper alone; the calling test goes on.
    void showAt(int x, int y)
    {
        set(Receiver::Keys::SessionWindowX, std::to_string(x));
        set(Receiver::Keys::SessionWindowY, std::to_string(y));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    static Receiver::UserProperties& table()
    {
        return *ZyrUtilities::Singleton<Receiver::UserProperties>::Instance();
    }

    // Members are destroyed in reverse order, so this guard outlives the window, the session and
    // the director declared after it.
    SettingGuard settings;
    ViewTest::StubDirector director;
    std::unique_ptr<ScriptedSession> session;
    Receiver::DisplayView* view = nullptr;
    std::unique_ptr<Receiver::DisplayViewWindow> window;
};

TEST_F(WindowSettings, nine_handlers_name_and_register_the_sessions_settings)
{
    using namespace Receiver::Keys;
    // Each handler's own name beside the template it must have been built from; swapping two
    // handlers' templates fails here.
    const std::pair<std::string, const char*> named[] = {
        {window->getHighlightColorHandler()->getPropertyName(), SessionWindowHighlightColor},
        {window->getIsHighlightColorEnabledHandler()->getPropertyName(),
         SessionWindowIsHighlightColorEnabled},
        {window->getIsRemoteDisplayWindowVisibleHandler()->getPropertyName(), SessionWindowIsVisible},
        {window->getScrollBarIsEnabledHandler()->getPropertyName(), SessionWindowScrollBarIsEnabled},
        {window->getScrollXHandler()->getPropertyName(), SessionWindowScrollX},
        {window->getScrollYHandler()->getPropertyName(), SessionWindowScrollY},
        {window->getLensIsEnabledHandler()->getPropertyName(), SessionWindowLensIsEnabled},
        {window->getRemoteDisplayWindowXHandler()->getPropertyName(), SessionWindowX},
        {window->getRemoteDisplayWindowYHandler()->getPropertyName(), SessionWindowY},
    };
    const std::string prefix =
        "Tralvic.Session." + std::to_string(session->getId()) + ".RemoteDisplayWindow.";
    for (const auto& entry : named) {
        EXPECT_EQ(name(entry.second), entry.first);
        // A search from the back that may start no later than position 0 can match there alone, so
        // this asks whether the name begins with the prefix. A miss gives npos, not 0.
        EXPECT_EQ(0u, entry.first.rfind(prefix, 0)) << entry.first;
        EXPECT_NE(nullptr, table().getProperty(entry.first)) << entry.first;
    }
}

TEST_F(WindowSettings, visibility_hides_the_window_and_shows_it_again)
{
    // The window must be on screen first, or the check for hidden would pass without the setting
    // doing anything.
    showAt(0, 0);
    set(Receiver::Keys::SessionWindowIsVisible, "0");
    EXPECT_FALSE(window->isVisible());
    set(Receiver::Keys::SessionWindowIsVisible, "1");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowSettings, scroll_bars_turn_off_until_switched_on_again)
{
    set(Receiver::Keys::SessionWindowScrollBarIsEnabled, "0");
    EXPECT_EQ(Qt::ScrollBarAlwaysOff, window->horizontalScrollBarPolicy());
    EXPECT_EQ(Qt::ScrollBarAlwaysOff, window->verticalScrollBarPolicy());
    set(Receiver::Keys::SessionWindowScrollBarIsEnabled, "1");
    EXPECT_EQ(Qt::ScrollBarAsNeeded, window->horizontalScrollBarPolicy());
    EXPECT_EQ(Qt::ScrollBarAsNeeded, window->verticalScrollBarPolicy());
}

TEST_F(WindowSettings, scroll_and_position_settings_move_the_view_and_the_window)
{
    // A window manager may move or decorate a window, and then the exact position checked at the
    // end would not hold.
    REQUIRE_NO_WINDOW_MANAGER();
    set(Receiver::Keys::SessionWindowScrollX, "-30");
    set(Receiver::Keys::SessionWindowScrollY, "-20");
    // The settings are the view's position inside the window as they stand, sign included:
    // scrolled 30 to the right is -30.
    EXPECT_EQ(QPoint(-30, -20), view->pos());
    set(Receiver::Keys::SessionWindowLensIsEnabled, "1");
    EXPECT_EQ(QPoint(-30, -20), view->pos())
        << "the lens setting acts when the window places its view";

    showAt(0, 0);
    set(Receiver::Keys::SessionWindowX, "120");
    set(Receiver::Keys::SessionWindowY, "80");
    // The move goes through the X server, so the position is polled for up to 5 seconds instead of
    // being read once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->pos() == QPoint(120, 80); }, 5000))
        << window->pos().x();
}

// uiHandler is the way in for the window side, as opposed to a setting changed from outside. The
// results are read from the property table, not from the handlers, to show that the write arrived
// there.
TEST_F(WindowSettings, the_window_side_writes_its_settings_except_the_position)
{
    window->getScrollXHandler()->uiHandler(42);
    window->getIsHighlightColorEnabledHandler()->uiHandler(true);
    window->getHighlightColorHandler()->uiHandler(QStringLiteral("0.3 1 2 3"));
    window->getRemoteDisplayWindowXHandler()->uiHandler(555);
    EXPECT_EQ(42,
              table().getProperty(name(Receiver::Keys::SessionWindowScrollX))->slotGetValueAsInt());
    EXPECT_TRUE(table()
                    .getProperty(name(Receiver::Keys::SessionWindowIsHighlightColorEnabled))
                    ->slotGetValueAsBool());
    EXPECT_EQ(
        "0.3 1 2 3",
        table().getProperty(name(Receiver::Keys::SessionWindowHighlightColor))->slotGetValue());
    // Pins that 555 did not reach the table, not which value stands there instead.
    EXPECT_NE(555, table().getProperty(name(Receiver::Keys::SessionWindowX))->slotGetValueAsInt());
}

// The tint on screen: the frame buffer grey, the window read back from the X server.
class WindowTint : public WindowSettings
{
protected:
    void SetUp() override
    {
        WindowSettings::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function alone. Without
        // this check the lines below would use a view and a window that may be null.
        if (HasFatalFailure() || IsSkipped())
            return;
        showAt(0, 0);
        keepContents(window->winId());
        fillFrame(*session->getDisplayModel(), 0, 0, 200, 100, kGrey);
        session->getDisplayModel()->end();
        // The tests compare pixels once, without waiting, so the untinted frame has to be on
        // screen before they start.
        ASSERT_TRUE(QTest::qWaitFor([this] { return shown() == kGrey; }, 5000));
    }

    // The frame is filled with one colour, so a single point well inside the 200 x 100 view stands
    // for the whole.
    uint32_t shown() const { return windowPixel(view->winId(), 150, 50); }

    static constexpr uint32_t kGrey = 0x404040;
};

// The opacity is the weight of the frame, not of the tint: at 0 the colour covers the grey
// entirely, at 1 the grey stands alone. Blue and then red at opacity 0 therefore tell exactly
// which colour is in use.
TEST_F(WindowTint, a_new_colour_shows_when_the_tint_is_switched_on_again)
{
    set(Receiver::Keys::SessionWindowHighlightColor, "0 0 0 255"); // opacity 0: the colour alone
    set(Receiver::Keys::SessionWindowIsHighlightColorEnabled, "1");
    EXPECT_EQ(0x0000FFu, shown());
    set(Receiver::Keys::SessionWindowHighlightColor, "0 255 0 0");
    EXPECT_EQ(0x0000FFu, shown()) << "the colour is only stored";
    set(Receiver::Keys::SessionWindowIsHighlightColorEnabled, "0");
    EXPECT_EQ(kGrey, shown());
    set(Receiver::Keys::SessionWindowIsHighlightColorEnabled, "1");
    EXPECT_EQ(0xFF0000u, shown());
}

// 1e300 must act as 1, which leaves the grey, and "nan" as 0, which leaves pure red. A NaN
// compares false with every bound, so clamping by comparisons alone can let it through. The tint
// is switched off and on between the two because a new colour is taken up at switching on.
TEST_F(WindowTint, an_opacity_beyond_zero_to_one_is_drawn_within_it)
{
    set(Receiver::Keys::SessionWindowHighlightColor, "1e300 255 0 0"); // as opaque as the frame
    set(Receiver::Keys::SessionWindowIsHighlightColorEnabled, "1");
    EXPECT_EQ(kGrey, shown());
    set(Receiver::Keys::SessionWindowIsHighlightColorEnabled, "0");
    set(Receiver::Keys::SessionWindowHighlightColor, "nan 255 0 0"); // no opacity: the colour alone
    set(Receiver::Keys::SessionWindowIsHighlightColorEnabled, "1");
    EXPECT_EQ(0xFF0000u, shown());
}

} // namespace
