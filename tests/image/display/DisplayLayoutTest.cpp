/*
 * Checks how a monitor layout is worked out, first from canned NV-CONTROL texts and then on a real
 * X connection. The parsing tests hand strings and rectangles straight to X11Displays; the query
 * tests go one level higher, with FakeNvControl supplying the texts that queryNvLayout collects
 * and parses. The tests that need Qt's X connection skip themselves without one, and the
 * two-screen case starts its own server and runs this same program again as a child. The screen
 * mode test depends on g_findDisplayCalls still being empty when it starts.
 */
#include "DisplayPropertiesConversion.h"
#include "LogCapture.h"
#include "NvControlQuery.h"
#include "ProgramRun.h"
#include "StringToInt.h"
#include "X11Displays.h"
#include "X11DisplaysException.h"
#include "XvfbGuard.h"
#include "XvfbServer.h"

#include <QX11Info>

#include <X11/Xlib.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <vector>

// The X client library keeps its "XRRFindDisplay" to itself; this program
// exports one of its own in the global scope, where the receiver looks the
// function up by name, and records the connections it is called with.
static std::vector<Display*> g_findDisplayCalls;
// C linkage keeps the symbol's name unmangled, and default visibility keeps it exported even in a
// build that hides symbols; a lookup by name needs both.
extern "C" __attribute__((visibility("default"))) void* XRRFindDisplay(Display* display)
{
    g_findDisplayCalls.push_back(display);
    return nullptr;
}

using namespace ZyrDisplayInt;
using Geometry = X11Displays::DisplayGeometry;
using Geometries = X11Displays::GeometryList;

namespace {

// Returns the message of a thrown X11DisplaysException, or the empty string when nothing is
// thrown, so a call that wrongly succeeds fails the comparison with the expected message. Other
// exception types pass through to the test framework.
std::string failureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const X11DisplaysException& e) {
        return e.what();
    }
    return "";
}

// Canned NV-CONTROL answers; counts which screens were asked.
class FakeNvControl : public NvControlQuery
{
public:
    int count = 1;
    int xinerama = 0;
    bool countFails = false;
    bool attributeFails = false;
    std::map<std::pair<int, int>, std::string> texts;
    // Mutable because the query methods are const. A request that finds no text is recorded too,
    // since the entry is added before the lookup.
    mutable std::vector<std::pair<int, int>> asked;

    // Writes the count even when it reports failure, so code that ignored the returned flag would
    // go on with a plausible number.
    bool screenCount(int& c) const override
    {
        c = count;
        return !countFails;
    }
    bool intAttribute(int attribute, int& value) const override
    {
        EXPECT_EQ(attribute, kXinerama);
        value = xinerama;
        return !attributeFails;
    }
    bool stringAttribute(int screen, int attribute, std::string& text) const override
    {
        asked.emplace_back(screen, attribute);
        auto it = texts.find({screen, attribute});
        if (it == texts.end())
            return false;
        text = it->second;
        return true;
    }
};

// X11Displays with a fixed screen size, so the NV steps run without X.
class FixedScreenDisplays : public X11Displays
{
public:
    int getVirtualDisplayWidth() const override { return 2560; }
    int getVirtualDisplayHeight() const override { return 1024; }
};

const char* kTwoMonitors = "A: 1280x1024 @1280x1024 +0+0, B: 1024x768 @1024x768 +1280+0";

} // namespace

TEST(NvMetaMode, reads_one_rectangle_per_monitor)
{
    // Repeated separators count as one, and a minus after the plus belongs to the number. A text
    // without an at sign yields no rectangles and no failure. Where the text begins with an at
    // sign, 1280x1024 is the skipped first piece, so the single result is the 640x480 one.
    struct Case
    {
        const char* text;
        Geometries want;
    } cases[] = {
        {kTwoMonitors, {{0, 0, 1280, 1024}, {1280, 0, 1024, 768}}},
        {"no monitors here", {}},
        {"x@1280xx1024 ++0+0", {{0, 0, 1280, 1024}}},
        {"x@1280x1024 +0+0", {{0, 0, 1280, 1024}}},
        // The text before the first at sign is never read, even when empty.
        {"@1280x1024 +0+0@640x480 +1280+0", {{1280, 0, 640, 480}}},
        {"x@800x600+-100+-50", {{-100, -50, 800, 600}}},
    };
    for (const Case& c : cases) {
        Geometries out;
        X11Displays().parseNvMetaMode(c.text, out);
        EXPECT_EQ(out, c.want) << c.text;
    }
}

TEST(NvMetaMode, refuses_texts_without_screens_or_with_short_modes)
{
    // A mode needs four numbers: width, height, x and y. 1280x1024 alone gives two and 1280x1024+0
    // gives three, so both fail. The empty text and the one made of at signs leave no piece to
    // read and get the other message.
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "X11Displays::parseNvMetaMode: no screen in metaMode"},
        {"@@@", "X11Displays::parseNvMetaMode: no screen in metaMode"},
        {"A: @1280x1024 ", "X11Displays::parseNvMetaMode: no screen in Mode string"},
        {"A: @1280x1024+0", "X11Displays::parseNvMetaMode: no screen in Mode string"},
    };
    for (const Case& c : cases) {
        // One made-up rectangle goes in beforehand, so a size of 1 afterwards shows that the
        // failed parse neither added to the list nor emptied it.
        Geometries out = {{1, 2, 3, 4}};
        EXPECT_EQ(failureOf([&] { X11Displays().parseNvMetaMode(c.text, out); }), c.message)
            << c.text;
        EXPECT_EQ(out.size(), 1u) << "nothing appended on failure: " << c.text;
    }
}

TEST(NvXineramaInfo, reads_the_four_values_by_position)
{
    // The names before the equals signs have no influence: a, b, c, d are read as x, y, width,
    // height. Reusing g shows that a second parse overwrites the earlier values. Three values are
    // refused.
    Geometry g;
    X11Displays().parseNvXineramaScreenInfo("x=1280, y=0, width=1024, height=768", g);
    EXPECT_EQ(g, (Geometry{1280, 0, 1024, 768}));
    X11Displays().parseNvXineramaScreenInfo("a=1,b=2,c=3,d=4", g);
    EXPECT_EQ(g, (Geometry{1, 2, 3, 4}));
    EXPECT_EQ(failureOf([&] { X11Displays().parseNvXineramaScreenInfo("x=0, y=0, width=1024", g); }),
              "X11Displays::parseNvXineramaScreenInfo: Invalid NvXinerama info string");
}

TEST(NvPortrait, turns_a_layout_only_when_only_the_turned_one_fits)
{
    // In the first case the monitors enclose 2560x1024, too wide for a 1024x2560 screen until
    // turned. Swapping x with y and width with height gives {0, 0, 1024, 1280} and {0, 1280, 1024,
    // 1280}, then listed last to first. The third case encloses 3000x3100, too large either way.
    struct Case
    {
        Geometries in;
        Geometry screen;
        Geometries want;
    } cases[] = {
        // Only the turned layout fits: turned, in reverse order.
        {{{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}}, {0, 0, 1024, 2560},
         {{0, 1280, 1024, 1280}, {0, 0, 1024, 1280}}},
        // Fits already (the turned one would fit as well): untouched.
        {{{0, 0, 1000, 1000}}, {0, 0, 2000, 2000}, {{0, 0, 1000, 1000}}},
        // Fits neither way: untouched.
        {{{0, 0, 3000, 100}, {0, 100, 100, 3000}}, {0, 0, 1000, 1000},
         {{0, 0, 3000, 100}, {0, 100, 100, 3000}}},
        // Empty stays empty.
        {{}, {0, 0, 10, 10}, {}},
    };
    for (const Case& c : cases) {
        Geometries list = c.in;
        X11Displays().adjustForPortraitMode(list, c.screen);
        EXPECT_EQ(list, c.want);
    }
    // The result carries the size, with its position set to 0, 0. The second list spans x 100 to
    // 305 and y 50 to 80, hence 205 by 30.
    EXPECT_EQ(X11Displays().findEnclosingGeometry({}), (Geometry{0, 0, 0, 0}));
    EXPECT_EQ(X11Displays().findEnclosingGeometry({{100, 50, 10, 10}, {300, 60, 5, 20}}),
              (Geometry{0, 0, 205, 30}));
}

TEST(StringToInt, reads_leading_numbers_and_zero_otherwise)
{
    // Leading spaces and a sign are accepted, and reading stops at the first character that is not
    // a digit. A text without a leading number and a value too large for int both give 0, so
    // callers cannot tell them from a real zero.
    StringToInt s;
    EXPECT_EQ(s.getInt("  1024 "), 1024);
    EXPECT_EQ(s.getInt("-12abc"), -12);
    EXPECT_EQ(s.getInt(" B: 1024"), 0);
    EXPECT_EQ(s.getInt("99999999999"), 0);
    EXPECT_EQ(s.getInt(""), 0);
}

TEST(NvLayoutQuery, reads_screen_zero_only_without_the_drivers_xinerama)
{
    // Two screens are announced and both have a mode text. The single entry in asked shows that
    // neither screen 1 nor the Xinerama info of screen 0 is requested.
    FakeNvControl nv;
    nv.count = 2;
    nv.xinerama = 0;
    nv.texts[{0, NvControlQuery::kCurrentMetaMode}] = "A @1280x1024 +0+0, B @1280x1024 +1280+0";
    nv.texts[{1, NvControlQuery::kCurrentMetaMode}] = "C @640x480 +0+0";
    Geometries out;
    FixedScreenDisplays().queryNvLayout(nv, out);
    EXPECT_EQ(out, (Geometries{{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}}));
    EXPECT_EQ(nv.asked.size(), 1u);
}

TEST(NvLayoutQuery, moves_every_screen_by_its_xinerama_offset)
{
    FakeNvControl nv;
    nv.count = 2;
    nv.xinerama = 1;
    nv.texts[{0, NvControlQuery::kCurrentMetaMode}] = "s0 @1280x1024 +0+0";
    nv.texts[{0, NvControlQuery::kXineramaScreenInfo}] = "x=0, y=0, width=1280, height=1024";
    nv.texts[{1, NvControlQuery::kCurrentMetaMode}] = "s1 @1024x1280 +0+0";
    // A portrait screen whose monitor is reported landscape: turned, then moved.
    nv.texts[{1, NvControlQuery::kXineramaScreenInfo}] = "x=1280, y=0, width=1024, height=1280";
    Geometries out;
    FixedScreenDisplays().queryNvLayout(nv, out);
    EXPECT_EQ(out, (Geometries{{0, 0, 1280, 1024}, {1280, 0, 1024, 1280}}));

    // The first round's 1024x1280 fitted its screen and was just moved. Now 1280x1024 is too wide
    // for that screen, so it is turned to 1024x1280 and then moved right by 1280. The order
    // matters: turning swaps x and y, so a monitor moved first would end up at 0, 1280.
    nv.texts[{1, NvControlQuery::kCurrentMetaMode}] = "s1 @1280x1024 +0+0";
    out.clear();
    FixedScreenDisplays().queryNvLayout(nv, out);
    EXPECT_EQ(out, (Geometries{{0, 0, 1280, 1024}, {1280, 0, 1024, 1280}}));
}

TEST(NvLayoutQuery, fails_whole_with_the_drivers_messages)
{
    // Each case breaks one thing in an otherwise complete two-screen setup. The last one gives a
    // size without a position, and the parser's own message comes through unchanged.
    struct Case
    {
        std::function<void(FakeNvControl&)> setup;
        const char* message;
    } cases[] = {
        {[](FakeNvControl& nv) { nv.countFails = true; },
         "X11Displays::queryNvLayoutFromServer: no X screens"},
        {[](FakeNvControl& nv) { nv.count = 0; }, "X11Displays::queryNvLayoutFromServer: no X screens"},
        {[](FakeNvControl& nv) { nv.attributeFails = true; },
         "X11Displays::queryNvLayoutFromServer: XNVCTRLQueryAttribute failed"},
        {[](FakeNvControl& nv) { nv.texts.erase({1, NvControlQuery::kCurrentMetaMode}); },
         "X11Displays::queryNvLayoutFromServer: XNVCTRLQueryStringAttribute failed"},
        {[](FakeNvControl& nv) { nv.texts.erase({1, NvControlQuery::kXineramaScreenInfo}); },
         "X11Displays::queryNvLayoutFromServer: XNVCTRLQueryStringAttribute failed"},
        {[](FakeNvControl& nv) { nv.texts[{1, NvControlQuery::kCurrentMetaMode}] = "C @1x1"; },
         "X11Displays::parseNvMetaMode: no screen in Mode string"},
    };
    for (const Case& c : cases) {
        FakeNvControl nv;
        nv.count = 2;
        nv.xinerama = 1;
        nv.texts[{0, NvControlQuery::kCurrentMetaMode}] = "@100x100 +0+0";
        nv.texts[{0, NvControlQuery::kXineramaScreenInfo}] = "x=0,y=0,width=100,height=100";
        nv.texts[{1, NvControlQuery::kCurrentMetaMode}] = "@100x100 +0+0";
        nv.texts[{1, NvControlQuery::kXineramaScreenInfo}] = "x=100,y=0,width=100,height=100";
        c.setup(nv);
        Geometries out;
        EXPECT_EQ(failureOf([&] { FixedScreenDisplays().queryNvLayout(nv, out); }), c.message);
        EXPECT_TRUE(out.empty()) << "earlier screens are dropped with the failure";
    }
}

// ---- On the X display --------------------------------------------------------

namespace {

// Records activations instead of changing the screen.
class RecordingDisplays : public X11Displays
{
public:
    std::vector<int> activated;
    bool failFirst = false;
    // setDisplays reaches this override through the virtual call. The index is stored before the
    // throw, so a failing attempt is counted as well.
    void activatePhysicalDisplay(int index, int x, int y, int width, int height,
                                 DisplayOrientation orientation) override
    {
        activated.push_back(index);
        if (failFirst && index == 0)
            throw X11DisplaysException("first fails");
        (void)x, (void)y, (void)width, (void)height, (void)orientation;
    }
};

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so from inside a helper
// function the test itself would run on.
#define REQUIRE_QT_X11()                                                                   \
    do {                                                                                   \
        if (!QX11Info::display())                                                          \
            GTEST_SKIP() << "no X display";                                                \
    } while (0)

} // namespace

TEST(X11Layout, one_screen_is_one_display_of_the_screen_size)
{
    REQUIRE_QT_X11();
    // Xvfb answers through Xinerama with one head, or without it: the same layout.
    X11Displays displays;
    Display* dpy = QX11Info::display();
    DisplayPropertiesList list = displays.getDisplays();
    ASSERT_EQ(list.size(), 1u);
    DisplayProperties want;
    want.width = XDisplayWidth(dpy, 0);
    want.height = XDisplayHeight(dpy, 0);
    want.active = true;
    EXPECT_EQ(list[0], want);
    EXPECT_EQ(displays.getNumActivePhysicalDisplays(), 1);
    EXPECT_EQ(displays.getNumDeactivePhysicalDisplays(), 0);
    EXPECT_EQ(displays.getVirtualDisplayWidth(), want.width);
    EXPECT_EQ(displays.getVirtualDisplayXoffset(), 0);
    EXPECT_FALSE(displays.isNvControlEnabled());
    EXPECT_EQ(displays.getActivePhysicalDisplayProperties(0), want);

    // Index 0 is the single valid one. For its neighbours, reading the properties throws, while
    // the window test just answers false, even with a huge window.
    for (int bad : {-1, 1}) {
        EXPECT_EQ(failureOf([&] { displays.getPhysicalDisplayProperties(bad); }),
                  "X11Displays::getPhysicalDisplayProperties: screen index out of range");
        EXPECT_FALSE(displays.isActivePhysicalDisplayInWindow(bad, 0, 0, 100000, 100000));
    }
    // Touching the window's edges counts as inside; one pixel out does not.
    int w = want.width, h = want.height;
    EXPECT_TRUE(displays.isActivePhysicalDisplayInWindow(0, 0, 0, w, h));
    EXPECT_FALSE(displays.isActivePhysicalDisplayInWindow(0, 1, 0, w, h));
    EXPECT_FALSE(displays.isActivePhysicalDisplayInWindow(0, 0, 1, w, h));
    EXPECT_FALSE(displays.isActivePhysicalDisplayInWindow(0, 0, 0, w - 1, h));
    EXPECT_FALSE(displays.isActivePhysicalDisplayInWindow(0, 0, 0, w, h - 1));
    // The window's left edge plus its width is 2147483700, beyond the int maximum of 2147483647.
    // The display at x 0 lies left of that window, so the answer has to stay false.
    EXPECT_FALSE(displays.isActivePhysicalDisplayInWindow(0, 2147483600, 0, 100, h));
}

TEST(X11Layout, deactivating_fails_and_is_logged)
{
    REQUIRE_QT_X11();
    TestSupport::LogCapture log(2);
    X11Displays displays;
    DisplayProperties off;
    EXPECT_EQ(failureOf([&] { displays.setPhysicalDisplayProperties(0, off); }),
              "X11Displays::setPhysicalDisplayProperties : cannot deactivate display on Linux");
    EXPECT_TRUE(log.contains("ERROR - X11Displays::setPhysicalDisplayProperties: "
                             "X11Displays::setPhysicalDisplayProperties : cannot deactivate "
                             "display on Linux"));

    RecordingDisplays recording;
    recording.failFirst = true;
    DisplayProperties on;
    on.active = true;
    // The single recorded index shows that setDisplays passes the exception on and does not go on
    // to display 1.
    EXPECT_EQ(failureOf([&] { recording.setDisplays({on, on}); }), "first fails");
    EXPECT_EQ(recording.activated, std::vector<int>{0});
}

TEST(X11Layout, screen_mode_changes_only_to_offered_sizes)
{
    REQUIRE_QT_X11();
    X11Displays displays;
    if (!displays.isXrandrEnabled())
        GTEST_SKIP() << "no RANDR";
    Display* dpy = QX11Info::display();
    int w = XDisplayWidth(dpy, 0), h = XDisplayHeight(dpy, 0);
    // This refusal has to be checked before the first real activation, and no earlier test in the
    // process may have triggered the lookup; otherwise the list of calls would not be empty.
    EXPECT_EQ(failureOf([&] { displays.activatePhysicalDisplay(1, 0, 0, w, h, Rotate0); }),
              "X11Displays::activatePhysicalDisplay : RandR no active or invalid display index "
              "(not 0)");
    EXPECT_TRUE(g_findDisplayCalls.empty()) << "a refused activation does not use the lookup";
    TestSupport::LogCapture log(5);
    displays.activatePhysicalDisplay(0, 0, 0, 123, 45, Rotate0);
    EXPECT_EQ(g_findDisplayCalls, std::vector<Display*>{dpy}) << "looked up and called once";
    EXPECT_TRUE(log.contains("DEBUG - XRRFindDisplayHack calling pointer: ")) << log.text();
    EXPECT_EQ(XDisplayWidth(dpy, 0), w);
    displays.activatePhysicalDisplay(0, 0, 0, w, h, Rotate0);
    EXPECT_EQ(g_findDisplayCalls.size(), 1u) << "once per process";
    // Waits until the server has handled the requests sent so far, so the layout read next
    // reflects them.
    XSync(dpy, False);
    EXPECT_EQ(displays.getDisplays().at(0).width, w);
}

// Runs in a child on a two-screen Xinerama server (see the test below). Xvfb
// puts every head at (0, 0); the layout is the heads in the server's order.
TEST(XineramaChild, two_screens_are_two_displays)
{
    // The parent test below sets this variable. Without it the fixed sizes would be checked
    // against whatever server the normal run uses; with it, a missing connection is a failure and
    // no longer a reason to skip.
    if (!getenv("TRALVIC_XINERAMA_CHILD"))
        GTEST_SKIP() << "runs in a child process only";
    ASSERT_NE(QX11Info::display(), nullptr);
    X11Displays displays;
    ASSERT_TRUE(displays.isXineramaEnabled());
    DisplayPropertiesList list = displays.getDisplays();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].x, 0);
    EXPECT_EQ(list[0].y, 0);
    EXPECT_EQ(list[0].width, 800);
    EXPECT_EQ(list[0].height, 600);
    EXPECT_EQ(list[1].x, 0);
    EXPECT_EQ(list[1].y, 0);
    EXPECT_EQ(list[1].width, 640);
    EXPECT_EQ(list[1].height, 480);
    EXPECT_TRUE(list[1].active);
    EXPECT_EQ(displays.getNumActivePhysicalDisplays(), 2);
    EXPECT_TRUE(displays.isActivePhysicalDisplayInWindow(1, 0, 0, 640, 480));
    EXPECT_FALSE(displays.isActivePhysicalDisplayInWindow(0, 0, 0, 640, 480));
    // The virtual display is screen 0 of the connection.
    EXPECT_EQ(displays.getVirtualDisplayWidth(), 800);
    EXPECT_EQ(displays.getVirtualDisplayHeight(), 600);
}

TEST(X11Layout, two_xinerama_screens_are_two_displays)
{
    TestSupport::XvfbServer server({"+xinerama", "-screen", "0", "800x600x24", "-screen", "1",
                                    "640x480x24", "-nolisten", "tcp"});
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not available";
    // A second process is needed because QX11Info::display() is the connection Qt opened at
    // start-up, so DISPLAY must be set before that. The filter keeps the child from starting this
    // test again.
    auto result = TestSupport::runProgram(
        TestSupport::selfPath(), {"--gtest_filter=XineramaChild.*"},
        {{"DISPLAY", server.name()}, {"TRALVIC_XINERAMA_CHILD", "1"}}, "", 60000);
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    // A skipped test also ends with status 0, so the exit status alone would not show that the
    // child ran its checks. The count of passed tests does.
    EXPECT_NE(result.out.find("[  PASSED  ] 1 test"), std::string::npos) << result.out;
}

TEST(DisplayPropertiesConversion, carries_every_field_both_ways)
{
    DisplayProperties local;
    local.x = -1280;
    local.y = 5;
    local.width = 1280;
    local.height = 1024;
    local.orientation = Rotate270;
    local.multiDisplayMode = 2;
    local.opaque1 = 77;
    local.opaque2 = -3;
    local.active = true;
    ZyrDisplay::Displays remote = toRemote(DisplayPropertiesList{local, DisplayProperties()});
    ASSERT_EQ(remote.size(), 2u);
    EXPECT_EQ(remote[0].orientation, ZyrDisplay::Rotate270);
    EXPECT_EQ(remote[0].multiDisplayMode, ZyrDisplay::Mode2);
    EXPECT_EQ(remote[0].opaque2, -3);
    EXPECT_EQ(fromRemote(remote), (DisplayPropertiesList{local, DisplayProperties()}));

    // Neither 9 nor 7 has a counterpart on the remote side; such values become Rotate0 and Mode0
    // without an error.
    local.orientation = static_cast<DisplayOrientation>(9);
    local.multiDisplayMode = 7;
    EXPECT_EQ(toRemote(local).orientation, ZyrDisplay::Rotate0);
    EXPECT_EQ(toRemote(local).multiDisplayMode, ZyrDisplay::Mode0);
}
