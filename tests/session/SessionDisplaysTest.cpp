// The sender's display size asked for by a session: the layout of the physical
// displays its window covers, or one size, with the sender's refusals.

#include "SessionFixture.h"

#include "DisplaysAdapter.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using SessionTest::connectTo;
using SessionTest::LinkedSession;
using SessionTest::startSender;
using TestPeer::ResolutionRefusal;
using ZyrDisplayInt::DisplayProperties;
using ZyrDisplayInt::DisplayPropertiesList;

// A session whose local physical displays are the test's: its own virtual
// operations for the displays a window covers answer from that layout.
class LayoutSession final : public LinkedSession
{
public:
    // A display is added only when it lies wholly inside the window, and touching edges count as
    // inside. A window at 1300 that is 2500 wide ends at 3800, so it leaves out both a display
    // starting at 1280 and one running from 2560 to 3840. The list then stays empty, and the
    // session is expected to send the plain size.
    void addActivePhysicalDisplaysInWindow(DisplayPropertiesList& list, int x, int y, int width,
                                           int height) override
    {
        // The order of local is kept, because the expected layouts take the first display added as
        // the origin for the others.
        for (std::size_t i = 0; i < local.size(); ++i) {
            const DisplayProperties& d = local[i];
            if (d.x >= x && d.y >= y && d.x + d.width <= x + width && d.y + d.height <= y + height)
                addActivePhysicalDisplay(static_cast<int>(i), list);
        }
    }
    void addActivePhysicalDisplay(int index, DisplayPropertiesList& list) override
    {
        // at() throws std::out_of_range for a bad index. A negative one becomes a huge unsigned
        // value and throws as well.
        list.push_back(local.at(static_cast<std::size_t>(index)));
    }

    DisplayPropertiesList local;
};

DisplayProperties display(int x, int y, int width, int height)
{
    // Orientation, opaque1 and active get fixed values so that the adapter test can see whether
    // they are carried over. The layouts expected from the sender's log show only size and
    // position.
    DisplayProperties d;
    d.x = x;
    d.y = y;
    d.width = width;
    d.height = height;
    d.orientation = ZyrDisplayInt::Rotate90;
    d.opaque1 = 7;
    d.active = true;
    return d;
}

// Returns also covers requests where the sender refused something but the session kept that from
// its caller. An exception of another type leaves the try block and fails the test.
enum class Outcome { Returns, NotSupported, NotAuthorized };

struct ResolutionCase
{
    const char* name;
    bool match;
    DisplayPropertiesList local;
    int x, y, width, height;
    // Keys are bare operation names such as "setDisplays", while the sender's log is searched with
    // the "Display." prefix.
    std::map<std::string, ResolutionRefusal> refusals;
    // Removes the operation from the sender instead of making it refuse. No layout call is logged
    // then, so setDisplays must be empty in such a case.
    bool setDisplaysMissing;
    std::string setDisplays;           // as the sender logs it; empty: not called
    std::string setDisplayProperties;  // empty: not called
    Outcome outcome;
    std::string logLine;               // a line the log must show
};

// GoogleTest finds this overload by the argument's type and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ResolutionCase& c, std::ostream* out)
{
    *out << c.name;
}

class SessionResolution : public ::testing::TestWithParam<ResolutionCase>
{
};

TEST_P(SessionResolution, asks_the_sender_as_the_case_says)
{
    const ResolutionCase& c = GetParam();
    TestPeer::SenderScript script;
    script.resolutionRefusalByOperation = c.refusals;
    if (c.setDisplaysMissing)
        script.missingOperations.insert("setDisplays");
    auto sender = startSender(script);
    LayoutSession session;
    connectTo(session, *sender);
    session.local = c.local;
    // There is no call for the false case: it relies on a new session starting with matching off.
    if (c.match)
        session.enableMatchReceiverPhysicalDisplays();
    TestSupport::LogCapture log(5);

    try {
        session.setDisplayResolution(c.x, c.y, c.width, c.height);
        // Reached only when the request did not throw, so exactly one of the three outcome checks
        // runs for a handled result.
        EXPECT_EQ(c.outcome, Outcome::Returns);
    } catch (const Sender::DisplayResolutionNotSupportedException&) {
        EXPECT_EQ(c.outcome, Outcome::NotSupported);
    } catch (const Sender::DisplayResolutionNotAuthorizedException&) {
        EXPECT_EQ(c.outcome, Outcome::NotAuthorized);
    }

    const auto layouts = sender->log().calls("Display.setDisplays");
    const auto sizes = sender->log().calls("Display.setDisplayProperties");
    // Checks the number of calls first, so that layouts[0] is read only when it exists. One
    // request may lead to at most one layout call.
    ASSERT_EQ(layouts.size(), c.setDisplays.empty() ? 0u : 1u);
    if (!c.setDisplays.empty()) {
        EXPECT_EQ(layouts[0].arguments, c.setDisplays);
    }
    // Both counts are 1 when a layout is refused and the size is sent after it. When the layout is
    // not authorized this count is 0, because the exception ends the request without a second
    // attempt.
    ASSERT_EQ(sizes.size(), c.setDisplayProperties.empty() ? 0u : 1u);
    if (!c.setDisplayProperties.empty()) {
        EXPECT_EQ(sizes[0].arguments, c.setDisplayProperties);
    }
    if (!c.logLine.empty()) {
        EXPECT_TRUE(log.contains(c.logLine)) << log.text();
    }
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

// Two displays side by side, spanning x from 1280 to 3840. The window at 1280 with width 2560 ends
// exactly at 3840 and so covers both.
const DisplayPropertiesList twoRight{display(1280, 0, 1280, 1024), display(2560, 0, 1280, 1024)};

// Layout offsets are relative to the first listed display: 1280 and 2560 become 0 and 1280, while
// a second display at 0 becomes 0 - 1280, logged as "+-1280". A layout that is unsupported, fails
// otherwise or has no operation is followed by the size, but one that is not authorized is not.
// For the size itself, both named refusals reach the caller and other errors are only logged. Case
// names become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionResolution,
    ::testing::Values(
        ResolutionCase{"matching_off_sends_only_the_size", false, twoRight, 1280, 0, 2560, 1024, {}, false, "",
                       "2560x1024", Outcome::Returns, ""},
        ResolutionCase{"no_display_wholly_inside_sends_the_size", true, twoRight, 1300, 0, 2500, 1024, {}, false, "",
                       "2500x1024", Outcome::Returns, ""},
        ResolutionCase{"covered_displays_move_to_the_origin", true, twoRight, 1280, 0, 2560, 1024, {}, false,
                       "1280x1024+0+0 1280x1024+1280+0", "", Outcome::Returns, ""},
        ResolutionCase{"a_display_left_of_the_first_gets_a_negative_offset", true,
                       {display(1280, 0, 1280, 1024), display(0, 0, 1280, 1024)}, 0, 0, 2560, 1024, {}, false,
                       "1280x1024+0+0 1280x1024+-1280+0", "", Outcome::Returns, ""},
        ResolutionCase{"layout_not_authorized_reaches_the_caller", true, twoRight, 1280, 0, 2560, 1024,
                       {{"setDisplays", ResolutionRefusal::NotAuthorized}}, false, "1280x1024+0+0 1280x1024+1280+0",
                       "", Outcome::NotAuthorized, "setDisplays(...) failed because not authorized"},
        ResolutionCase{"layout_not_supported_falls_back_to_the_size", true, twoRight, 1280, 0, 2560, 1024,
                       {{"setDisplays", ResolutionRefusal::NotSupported}}, false, "1280x1024+0+0 1280x1024+1280+0",
                       "2560x1024", Outcome::Returns, "setDisplays(...) failed because display resolution not supported!"},
        ResolutionCase{"layout_display_error_falls_back_to_the_size", true, twoRight, 1280, 0, 2560, 1024,
                       {{"setDisplays", ResolutionRefusal::Other}}, false, "1280x1024+0+0 1280x1024+1280+0",
                       "2560x1024", Outcome::Returns, ""},
        ResolutionCase{"older_sender_without_layouts_gets_the_size", true, twoRight, 1280, 0, 2560, 1024, {}, true,
                       "", "2560x1024", Outcome::Returns,
                       "ERROR - ReceiverSession::setDisplayResolution: setDisplays(...) operation does not exist!"},
        ResolutionCase{"size_not_supported_reaches_the_caller", false, twoRight, 0, 0, 640, 480,
                       {{"setDisplayProperties", ResolutionRefusal::NotSupported}}, false, "", "640x480",
                       Outcome::NotSupported, ""},
        ResolutionCase{"size_not_authorized_reaches_the_caller", false, twoRight, 0, 0, 640, 480,
                       {{"setDisplayProperties", ResolutionRefusal::NotAuthorized}}, false, "", "640x480",
                       Outcome::NotAuthorized, ""},
        ResolutionCase{"size_display_error_is_only_logged", false, twoRight, 0, 0, 640, 480,
                       {{"setDisplayProperties", ResolutionRefusal::Other}}, false, "", "640x480", Outcome::Returns,
                       "setDisplaysProperties(...) "}),
    [](const ::testing::TestParamInfo<ResolutionCase>& info) { return std::string(info.param.name); });

// The matching setting is switched on the GUI thread (its handler) while the
// automation servant asks for a resolution on an Ice dispatch thread: each
// request follows the setting as it was last switched.
TEST(SessionResolution, the_matching_setting_switched_on_one_thread_governs_requests_from_another)
{
    auto sender = startSender();
    LayoutSession session;
    // The window requested below covers this display exactly, so the setting alone decides between
    // a layout and a size.
    session.local = {display(0, 0, 640, 480)};
    connectTo(session, *sender);
    for (int round = 0; round < 20; ++round) {
        const bool match = round % 2 == 0;
        if (match)
            session.enableMatchReceiverPhysicalDisplays();
        else
            session.disableMatchReceiverPhysicalDisplays();
        // Starting and joining the thread orders the switch before the request and the request
        // before the counts are read.
        std::thread ice([&session] { session.setDisplayResolution(0, 0, 640, 480); });
        ice.join();
        // Even rounds send a layout and odd rounds a size. After round 2 there have been two
        // layouts (2 / 2 + 1) and one size ((2 + 1) / 2).
        EXPECT_EQ(sender->log().calls("Display.setDisplays").size(), static_cast<std::size_t>(round / 2 + 1))
            << "round " << round;
        EXPECT_EQ(sender->log().calls("Display.setDisplayProperties").size(), static_cast<std::size_t>((round + 1) / 2))
            << "round " << round;
    }
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

TEST(SessionResolutionRead, reads_the_senders_size_and_leaves_the_outputs_without_a_link)
{
    LinkedSession unlinked;
    // No real size is negative, so -1 still being there afterwards shows that the call wrote
    // nothing.
    int width = -1, height = -1;
    unlinked.getDisplayResolution(&width, &height);
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);

    TestPeer::SenderScript script;
    script.width = 1600;
    script.height = 900;
    auto sender = startSender(script);
    LinkedSession session;
    connectTo(session, *sender);
    session.getDisplayResolution(&width, &height);
    EXPECT_EQ(width, 1600);
    EXPECT_EQ(height, 900);
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

TEST(DisplaysAdapter, carries_every_field_and_maps_out_of_range_enumerations_to_the_first_value)
{
    // The negative x shows that the sign survives the conversion. Both enumeration fields are then
    // set outside the range the adapter accepts, and each must come out as its first value,
    // Rotate0 and Mode0.
    DisplayProperties odd = display(-5, 6, 7, 8);
    odd.orientation = static_cast<ZyrDisplayInt::DisplayOrientation>(9);
    odd.multiDisplayMode = 3;
    const ZyrDisplay::DisplaysAdapter<DisplayProperties, ZyrDisplay::DisplayProperties> wire(
        DisplayPropertiesList{display(1, 2, 3, 4), odd});
    ASSERT_EQ(wire.size(), 2u);
    EXPECT_EQ(wire[0].x, 1);
    EXPECT_EQ(wire[0].height, 4);
    EXPECT_EQ(wire[0].orientation, ZyrDisplay::Rotate90);
    EXPECT_EQ(wire[0].opaque1, 7);
    EXPECT_TRUE(wire[0].active);
    EXPECT_EQ(wire[1].x, -5);
    EXPECT_EQ(wire[1].orientation, ZyrDisplay::Rotate0);
    EXPECT_EQ(wire[1].multiDisplayMode, ZyrDisplay::Mode0);
    // Only the first element is converted back. The second could not compare equal to its source,
    // since its orientation 9 has already become Rotate0.
    const ZyrDisplay::DisplayPropertiesAdapter<ZyrDisplay::DisplayProperties, DisplayProperties> back(wire[0]);
    EXPECT_EQ(static_cast<const DisplayProperties&>(back), display(1, 2, 3, 4));
}

} // namespace
